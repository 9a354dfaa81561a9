list(APPEND CORE_SOURCES util/webdav_client.h util/webdav_client.cpp util/webdav_helper.h util/webdav_helper.cpp)
