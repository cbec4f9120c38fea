# Tests of the QML support objects, the view of the older pages and the native-window host.
set(_ui ZuQtUITestSupport ZuQtUI Qt5::Widgets Qt5::Quick Qt5::QuickWidgets Qt5::Qml)

zu_add_test(tst_zuqmlhelper SOURCES tst_zuqmlhelper.cpp LINKS ${_ui})
zu_add_test(tst_zudeclarativeview SOURCES tst_zudeclarativeview.cpp LINKS ${_ui})

# A program that uses the timer and the helper and ends; the test runs it and reads how it ended.
add_executable(zuqtui_exitprobe exitprobe/ZuQtUIExitProbe.cpp)
target_link_libraries(zuqtui_exitprobe PRIVATE ZuQtUI Qt5::Widgets)
zu_add_test(tst_zuqtui_cleanexit SOURCES tst_zuqtui_cleanexit.cpp LINKS Qt5::Widgets)
add_dependencies(tst_zuqtui_cleanexit zuqtui_exitprobe)
zu_add_test(tst_zuqmlcomponents SOURCES tst_zuqmlcomponents.cpp LINKS ${_ui})
