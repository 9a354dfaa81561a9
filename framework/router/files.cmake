list(APPEND KV_SOURCES
    router/callback.h router/callback.cpp
    router/page_controller.h
    router/route.h router/route.cpp
    router/router.h router/router.cpp
    router/router_view.h router/router_view.cpp)
