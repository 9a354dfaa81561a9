list(APPEND CORE_SOURCES
    models/settings.h models/settings.cpp
    models/server.h models/server.cpp)
