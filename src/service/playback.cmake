list(APPEND CORE_SOURCES service/playback_reporter.h service/playback_reporter.cpp)
