kavul_add_test(tst_registry SOURCES tst_registry.cpp LINKS kavul_framework)
