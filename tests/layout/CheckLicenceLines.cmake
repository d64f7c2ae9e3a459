# SPDX-License-Identifier: MIT
# Run by CTest as `cmake -DROOT=<source folder> -P CheckLicenceLines.cmake`:
# fails with the files whose first lines do not name the licence, so that a
# file copied out of the tree still says under which terms it may be used.
# The folders are named, not globbed from the top, since the build folders
# live inside the source folder too.

set(folders app bench cmake core engine fuzz platform resources scripts settings tests tools ui)
set(patterns *.cpp *.h *.cmake *.sh *.ui *.in *.1 CMakeLists.txt)

set(sources CMakeLists.txt .ci/run)
foreach(folder IN LISTS folders)
    set(globs)
    foreach(pattern IN LISTS patterns)
        list(APPEND globs "${ROOT}/${folder}/${pattern}")
    endforeach()
    file(GLOB_RECURSE found RELATIVE "${ROOT}" ${globs})
    list(APPEND sources ${found})
endforeach()
# The scripts have no extension.
file(GLOB scripts RELATIVE "${ROOT}" "${ROOT}/scripts/*")
list(APPEND sources ${scripts})
list(REMOVE_DUPLICATES sources)
list(FILTER sources EXCLUDE REGEX "^fuzz/corpus/")

set(missing "")
foreach(source IN LISTS sources)
    file(STRINGS "${ROOT}/${source}" head LIMIT_COUNT 3)
    if(NOT head MATCHES "SPDX-License-Identifier: MIT")
        string(APPEND missing "\n  ${source}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "These files do not start with their licence line:${missing}")
endif()
list(LENGTH sources checked)
message(STATUS "${checked} files name their licence")
