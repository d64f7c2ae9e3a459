# The warnings every target of the project is built with; ZEMBROT_WERROR makes
# them errors (the test build does).
add_library(zembrot_warnings INTERFACE)
target_compile_options(zembrot_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
if(ZEMBROT_WERROR)
    target_compile_options(zembrot_warnings INTERFACE -Werror)
endif()

# Two known false positives of GCC 12 in optimised builds, on code that is
# right; the sources that meet them turn off that one warning, for GCC 12 only:
# -Wrestrict inside std::string's inlined copies (GCC bug 105329) and
# -Wmaybe-uninitialized through std::optional (GCC bug 105562).
set(ZEMBROT_GCC12_NO_RESTRICT "")
set(ZEMBROT_GCC12_NO_MAYBE_UNINITIALIZED "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set(ZEMBROT_GCC12_NO_RESTRICT -Wno-restrict)
    set(ZEMBROT_GCC12_NO_MAYBE_UNINITIALIZED -Wno-maybe-uninitialized)
endif()
