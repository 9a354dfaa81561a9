list(APPEND KV_SOURCES json/json.h json/json.cpp json/date_time.h json/date_time.cpp)
