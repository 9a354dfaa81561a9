list(APPEND KV_SOURCES
    registry/service.h
    registry/registry.h registry/registry.cpp
    registry/services_qml.h registry/services_qml.cpp)
