# Image addresses, source and stream choices.
list(APPEND CORE_SOURCES
    util/image_url.h util/image_url.cpp
    util/media_util.h util/media_util.cpp
)
