list(APPEND CORE_SOURCES service/prefs_service.h service/prefs_service.cpp)
