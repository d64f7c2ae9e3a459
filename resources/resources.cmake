# SPDX-License-Identifier: MIT
# The pictures compiled into the program, relative to resources/ (their names
# in the program are ":/" + these). They are rendered from svg/ by
# scripts/render-pictures; the build itself renders nothing.
set(ZEMBROT_GLYPHS run filelist script mode about exit back add remove open save ok preview runpane
    quote)
set(ZEMBROT_RESOURCE_FILES "")
# Each glyph: its normal and disabled image, each at 1x and 2x.
foreach(glyph IN LISTS ZEMBROT_GLYPHS)
    foreach(variant "" "-disabled")
        list(APPEND ZEMBROT_RESOURCE_FILES
            glyphs/${glyph}${variant}.png glyphs/${glyph}${variant}@2x.png)
    endforeach()
endforeach()
foreach(size 16 32 48 64 128 256)
    list(APPEND ZEMBROT_RESOURCE_FILES icons/zembrot-${size}.png)
endforeach()
list(APPEND ZEMBROT_RESOURCE_FILES about/picture.png about/picture@2x.png)
list(TRANSFORM ZEMBROT_RESOURCE_FILES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
