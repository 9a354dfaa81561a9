# Parts of the first screen: network image and badge, keyboard grid and list, side
# navigation, stepper, dropdown, dynamic-height grids, keep-alive wrapper, reorderable
# list; the image disk cache behind the QML engine; the bundled pictures and icon font.
list(APPEND COMP_SOURCES
    components/image_cache.h components/image_cache.cpp
    components/rounded_image.h components/rounded_image.cpp
)
list(APPEND COMP_QML
    components/glyph.qml
    components/network_img_layer.qml
    components/p_badge.qml
    components/keyboard_grid_view.qml
    components/keyboard_list_view.qml
    components/sidebar_nav.qml
    components/number_input.qml
    components/media_select.qml
    components/dynamic_grid_row.qml
    components/dynamic_height_grid_view.qml
    components/sliver_dynamic_height_grid_view.qml
    components/keep_alive_wrapper.qml
    components/keep_alive_store.qml
    components/drag_and_drop_list.qml
)
list(APPEND COMP_SINGLETONS
    components/app_assets.qml
    components/glyphs.qml
)
list(APPEND COMP_LINKS Qt6::Network Qt6::Quick)

# The pictures of assets/ are also built into the module, under assets/.
foreach(picture icon/kavul.svg icon/kavul.png images/emby.svg images/potplayer.svg images/vlc.svg
        images/imdb.svg images/tmdb.svg images/trakt.svg images/tv-db.svg)
    set(file ${CMAKE_SOURCE_DIR}/assets/${picture})
    if(EXISTS ${file})
        set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS assets/${picture})
        list(APPEND COMP_RESOURCES ${file})
    endif()
endforeach()

# The glyphs: Material Icons from Debian's fonts-material-design-icons-iconfont
# (Apache-2.0), with its copyright file.
set(KAVUL_ICON_FONT /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
set(KAVUL_ICON_FONT_COPYRIGHT /usr/share/doc/fonts-material-design-icons-iconfont/copyright)
if(EXISTS ${KAVUL_ICON_FONT})
    set_source_files_properties(${KAVUL_ICON_FONT} PROPERTIES QT_RESOURCE_ALIAS fonts/MaterialIcons-Regular.ttf)
    list(APPEND COMP_RESOURCES ${KAVUL_ICON_FONT})
    if(EXISTS ${KAVUL_ICON_FONT_COPYRIGHT})
        set_source_files_properties(${KAVUL_ICON_FONT_COPYRIGHT} PROPERTIES
            QT_RESOURCE_ALIAS fonts/MaterialIcons-COPYRIGHT.txt)
        list(APPEND COMP_RESOURCES ${KAVUL_ICON_FONT_COPYRIGHT})
    endif()
else()
    message(WARNING "fonts-material-design-icons-iconfont is not installed: icons will not show")
endif()
