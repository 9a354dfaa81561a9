kavul_add_test(tst_overlay SOURCES tst_overlay.cpp LINKS kavul_framework Qt6::Quick QML_MODULES kavul_framework)
