# Media cards, card rows and scroll wrappers, play, cast, share, sort and server-logo
# buttons, loading, empty and error states, the paging states and skeletons, and the paged
# list model of the grids.
list(APPEND COMP_SOURCES
    components/callbacks.h components/callbacks.cpp
    components/item_list_model.h components/item_list_model.cpp
    components/paging_controller.h components/paging_controller.cpp
    components/media_card_info.h components/media_card_info.cpp
    components/play_request.h components/play_request.cpp
    components/external_player.h components/external_player.cpp
    components/server_info.h components/server_info.cpp
)
list(APPEND COMP_SINGLETONS
    components/media_icons.qml
)
list(APPEND COMP_QML
    components/media_card_v.qml
    components/media_card_s.qml
    components/media_card_h.qml
    components/media_content_v.qml
    components/media_content_s.qml
    components/media_content_h.qml
    components/progress_strip.qml
    components/remove_resume_dialog.qml
    components/hover_arrow.qml
    components/scrollable_wrapper.qml
    components/scrollable_wrapper_positioned.qml
    components/header_text.qml
    components/list_card_h.qml
    components/list_card_hh.qml
    components/list_card_hh_positioned.qml
    components/play_button.qml
    components/castscreen_button.qml
    components/share_button.qml
    components/share_sheet.qml
    components/sort_button.qml
    components/server_logo.qml
    components/loading_overlay.qml
    components/empty_data.qml
    components/player_error.qml
    components/custom_first_page_error.qml
    components/custom_new_page_error.qml
    components/custom_no_items_found_indicator.qml
    components/shimmer_box.qml
    components/title_placeholder.qml
    components/content_placeholder.qml
    components/card_placeholder.qml
    components/shimmer_list.qml
)
list(APPEND COMP_LINKS kavul_engine)
