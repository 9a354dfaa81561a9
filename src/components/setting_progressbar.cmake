# The titled slider row of the settings pages and the per-title player options.
list(APPEND COMP_QML components/setting_progressbar.qml)
