# Library items, media sources and streams, playback records.
list(APPEND CORE_SOURCES
    models/qml_value.h
    models/image_tags.h models/image_tags.cpp
    models/media_source.h models/media_source.cpp
    models/emby_item.h models/emby_item.cpp
    models/playback.h models/playback.cpp
    models/device.h
)
