kavul_add_test(tst_i18n SOURCES tst_i18n.cpp LINKS kavul_framework Qt6::Quick QML_MODULES kavul_framework)
