# The warnings every target of the project is built with; ZEMBROT_WERROR makes
# them errors (the test build does).
add_library(zembrot_warnings INTERFACE)
target_compile_options(zembrot_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
if(ZEMBROT_WERROR)
    target_compile_options(zembrot_warnings INTERFACE -Werror)
endif()

# A known false positive of GCC 12 in optimised builds, on code that is right:
# -Wmaybe-uninitialized through std::optional (GCC bug 105562). The sources that
# meet it turn off that one warning, for GCC 12 only.
set(ZEMBROT_GCC12_NO_MAYBE_UNINITIALIZED "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set(ZEMBROT_GCC12_NO_MAYBE_UNINITIALIZED -Wno-maybe-uninitialized)
endif()
