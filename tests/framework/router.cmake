kavul_add_test(tst_router SOURCES tst_router.cpp LINKS kavul_framework Qt6::Quick Qt6::Network
               QML_MODULES kavul_framework)
