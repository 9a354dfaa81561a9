list(APPEND CORE_SOURCES generated/translations.h generated/translations.cpp)
