list(APPEND KV_SOURCES http/query.h http/query.cpp http/http_message.h http/http_message.cpp
                       http/http_client.h http/http_client.cpp)
