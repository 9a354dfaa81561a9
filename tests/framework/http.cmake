# The HTTP test server is shared with the fake Emby server and the clients' tests; the
# framework's tests come first, so it is added here.
if(NOT TARGET kavul_http_test_server)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fixtures/http ${CMAKE_BINARY_DIR}/tests/fixtures/http)
endif()
kavul_add_test(tst_http SOURCES tst_http.cpp LINKS kavul_framework kavul_http_test_server)
