list(APPEND KV_SOURCES
    store/store.h store/store.cpp
    store/store_worker.h store/store_worker.cpp
    store/store_value.h
    store/store_file.h store/store_file.cpp)
