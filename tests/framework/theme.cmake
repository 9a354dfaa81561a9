kavul_add_test(tst_theme SOURCES tst_theme.cpp LINKS kavul_framework Qt6::Quick QML_MODULES kavul_framework)
