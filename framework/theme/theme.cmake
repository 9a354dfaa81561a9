list(APPEND KV_SOURCES theme/theme.h theme/theme.cpp theme/hct.h theme/hct.cpp)
