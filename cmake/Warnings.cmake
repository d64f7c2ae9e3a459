# SPDX-License-Identifier: MIT
# The warnings every target of the project is built with; ZEMBROT_WERROR makes
# them errors (the test build does).
add_library(zembrot_warnings INTERFACE)
target_compile_options(zembrot_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
if(ZEMBROT_WERROR)
    target_compile_options(zembrot_warnings INTERFACE -Werror)
endif()

