# The detail pages' shared sections: the version, audio, subtitle and mirror choosers, the
# MediaInfo section with its stream cards, and the per-title player options.
list(APPEND COMP_SOURCES
    components/detail_info.h components/detail_info.cpp
)
list(APPEND COMP_QML
    components/emby_detail_media_selection.qml
    components/emby_detail_streams.qml
    components/media_stream_card.qml
    components/emby_media_setting.qml
)
