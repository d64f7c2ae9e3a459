# SPDX-License-Identifier: MIT
# Run by `cmake --install`: writes the desktop entry with the installed
# program's absolute path in Exec= and installs it. CMAKE_INSTALL_PREFIX is the
# prefix of this install; the other ZEMBROT_ variables are set by the caller.

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(exec "${prefix}/${ZEMBROT_BINDIR}/zembrot")

# The Desktop Entry rules: "%" starts a field code, so it is doubled. A path
# holding a reserved character goes in double quotes, inside which ", `, $ and
# \ are escaped by a backslash; then, as in every string value, each backslash
# is escaped once more.
string(REPLACE "%" "%%" exec "${exec}")
set(reserved " \t\n\"'\\\\><~|&;$*?#()`")
string(REGEX MATCH "[${reserved}]" needs_quotes "${exec}")
if(needs_quotes)
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    set(exec "\"${exec}\"")
endif()

set(ZEMBROT_DESKTOP_EXEC "${exec}")
configure_file("${ZEMBROT_DESKTOP_TEMPLATE}" "${ZEMBROT_DESKTOP_FILE}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ZEMBROT_APPLICATIONS_DIR}" TYPE FILE
     FILES "${ZEMBROT_DESKTOP_FILE}")
