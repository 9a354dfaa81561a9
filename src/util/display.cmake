# Display texts, cache size and clearing, screen helpers and breakpoints, option lists, radii.
list(APPEND CORE_SOURCES
    util/display_text.h util/display_text.cpp
    util/cache_util.h util/cache_util.cpp
    util/screen_helper.h util/screen_helper.cpp
    util/library_type.h util/library_type.cpp
    util/style_string.h
)
