list(APPEND KV_SOURCES i18n/translations.h i18n/translations.cpp)
