# The Emby clients: the shared frame, library, playback and login requests, the search
# across servers, and the load state of the screens.
list(APPEND CORE_SOURCES
    api/api_state.h api/api_state.cpp
    api/emby_client.h api/emby_client.cpp
    api/emby_api.h api/emby_api.cpp
    api/play_api.h api/play_api.cpp api/device_profile.cpp
    api/server_api.h api/server_api.cpp
    api/search_across_servers.h api/search_across_servers.cpp
)
