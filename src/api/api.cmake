# The Emby clients: the shared frame, library, playback and login requests, the search
# across servers, and the load state of the screens.
list(APPEND CORE_SOURCES api/api_state.h api/api_state.cpp)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../service/prefs_service.h _kavul_prefs_header)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../models/server.h AND _kavul_prefs_header MATCHES "embyToken")
    list(APPEND CORE_SOURCES
        api/emby_client.h api/emby_client.cpp
        api/emby_api.h api/emby_api.cpp
        api/play_api.h api/play_api.cpp api/device_profile.cpp
        api/server_api.h api/server_api.cpp
        api/search_across_servers.h api/search_across_servers.cpp
    )
endif()
