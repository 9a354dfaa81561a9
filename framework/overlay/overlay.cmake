list(APPEND KV_SOURCES overlay/overlays.h overlay/overlays.cpp)
list(APPEND KV_QML overlay/overlay_layer.qml)
