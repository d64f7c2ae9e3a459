# SPDX-License-Identifier: MIT
# What `cmake --install` puts under the prefix: the program, its desktop entry,
# its icon at every size it is drawn in and as a scalable picture, its
# AppStream file, its man page, its bash completion and its licence;
# zembrot-batch beside it, with its own man page. A build without the window
# installs zembrot-batch alone.
include(GNUInstallDirs)
# The documentation folder is named as the program is, not as the project
# ("Zembrot"), unless the packager names one.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
    set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/zembrot")
endif()

set(ZEMBROT_RELEASE_DATE "2026-12-22")
install(TARGETS zembrot-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(UNIX)
    configure_file("${PROJECT_SOURCE_DIR}/resources/man/zembrot-batch.1"
                   "${CMAKE_BINARY_DIR}/install/zembrot-batch.1" @ONLY)
    install(FILES "${CMAKE_BINARY_DIR}/install/zembrot-batch.1"
            DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
if(NOT ZEMBROT_WINDOW)
    return()
endif()

install(TARGETS zembrot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(size 16 32 48 64 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/zembrot-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME "${ZEMBROT_APP_ID}.png")
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/resources/svg/icons/zembrot.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${ZEMBROT_APP_ID}.svg")

configure_file("${PROJECT_SOURCE_DIR}/resources/desktop/zembrot.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/install/${ZEMBROT_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/install/${ZEMBROT_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

configure_file("${PROJECT_SOURCE_DIR}/resources/man/zembrot.1"
               "${CMAKE_BINARY_DIR}/install/zembrot.1" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/install/zembrot.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# Where bash-completion looks for a command's completion (the folder of the
# package's pkg-config variable completionsdir, under this prefix), by the
# command's name: the same file for both programs.
foreach(command zembrot zembrot-batch)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/completion/zembrot"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME ${command})
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The desktop entry names the installed program by its absolute path, so it is
# written at install time, under the prefix given then (`--prefix`), which may
# differ from the one configured.
install(CODE "
    set(ZEMBROT_DESKTOP_TEMPLATE [[${PROJECT_SOURCE_DIR}/resources/desktop/zembrot.desktop.in]])
    set(ZEMBROT_DESKTOP_FILE [[${CMAKE_BINARY_DIR}/install/${ZEMBROT_APP_ID}.desktop]])
    set(ZEMBROT_APP_ID [[${ZEMBROT_APP_ID}]])
    set(ZEMBROT_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
    set(ZEMBROT_APPLICATIONS_DIR [[${CMAKE_INSTALL_DATADIR}/applications]])
    include([[${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake]])
")
