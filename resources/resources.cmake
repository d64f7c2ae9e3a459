# The pictures compiled into the program, relative to resources/ (their names
# in the program are ":/" + these). They are rendered from svg/ by
# scripts/render-pictures; the build itself renders nothing.
set(ZEMBROT_RESOURCE_FILES
    glyphs/run.png glyphs/run@2x.png glyphs/run-disabled.png glyphs/run-disabled@2x.png
    glyphs/filelist.png glyphs/filelist@2x.png glyphs/filelist-disabled.png glyphs/filelist-disabled@2x.png
    glyphs/script.png glyphs/script@2x.png glyphs/script-disabled.png glyphs/script-disabled@2x.png
    glyphs/mode.png glyphs/mode@2x.png glyphs/mode-disabled.png glyphs/mode-disabled@2x.png
    glyphs/about.png glyphs/about@2x.png glyphs/about-disabled.png glyphs/about-disabled@2x.png
    glyphs/exit.png glyphs/exit@2x.png glyphs/exit-disabled.png glyphs/exit-disabled@2x.png
    glyphs/back.png glyphs/back@2x.png glyphs/back-disabled.png glyphs/back-disabled@2x.png
    glyphs/add.png glyphs/add@2x.png glyphs/add-disabled.png glyphs/add-disabled@2x.png
    glyphs/remove.png glyphs/remove@2x.png glyphs/remove-disabled.png glyphs/remove-disabled@2x.png
    glyphs/open.png glyphs/open@2x.png glyphs/open-disabled.png glyphs/open-disabled@2x.png
    glyphs/save.png glyphs/save@2x.png glyphs/save-disabled.png glyphs/save-disabled@2x.png
    glyphs/ok.png glyphs/ok@2x.png glyphs/ok-disabled.png glyphs/ok-disabled@2x.png
    icons/zembrot-16.png icons/zembrot-32.png icons/zembrot-48.png
    icons/zembrot-64.png icons/zembrot-128.png icons/zembrot-256.png
    about/picture.png about/picture@2x.png
)
list(TRANSFORM ZEMBROT_RESOURCE_FILES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
