# SPDX-License-Identifier: MIT
# Run by CTest as `cmake -DROOT=<source folder> -P CheckIncludes.cmake`: fails
# with the offending lines when a library below the window includes a Qt
# header, or when the core, the engine, the settings or the platform layer's
# interface includes a system header of its own instead of asking the
# platform layer.

set(qt_free core engine platform settings)
set(system_free core engine settings)

# The system's own headers, as POSIX and Linux name them; the C and C++
# standard headers are everyone's.
set(system_header
    "(unistd|fcntl|pwd|grp|dirent|poll|malloc|sched|spawn|termios|dlfcn|pthread|signal|syslog|utime)\\.h|sys/|linux/|netinet/|arpa/")

set(found "")
function(check folder pattern what)
    file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            list(APPEND found "${source}: ${line} (${what})")
        endforeach()
    endforeach()
    set(found "${found}" PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS qt_free)
    check(${folder} "Q|qt|ui_" "a Qt header")
endforeach()
foreach(folder IN LISTS system_free)
    check(${folder} "${system_header}" "a system header")
endforeach()
# The platform layer's interface; its implementations live in folders of their own.
file(GLOB interface RELATIVE "${ROOT}" "${ROOT}/platform/*.h")
foreach(header IN LISTS interface)
    file(STRINGS "${ROOT}/${header}" lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${system_header})")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND found "${header}: ${line} (a system header)")
    endforeach()
endforeach()

if(found)
    list(JOIN found "\n" report)
    message(FATAL_ERROR "Includes that cross the layers:\n${report}")
endif()
message(STATUS "No include crosses the layers")
