# Tests of the QML hosts, the control registry, the controls, the pop-up dialog and the
# library's QML resources.
set(_ui ZuQtUITestSupport ZuQtUI Qt5::Widgets Qt5::Quick Qt5::QuickWidgets Qt5::Qml)

zu_add_test(tst_zusc_registry SOURCES tst_zusc_registry.cpp LINKS ${_ui})
zu_add_test(tst_zuqtui_resources SOURCES tst_zuqtui_resources.cpp LINKS ${_ui})
zu_add_test(tst_zuqtui_pictures SOURCES tst_zuqtui_pictures.cpp LINKS Qt5::Gui)
target_compile_definitions(tst_zuqtui_pictures PRIVATE ZU_DRAW_IMAGES="$<TARGET_FILE:zuqtui_drawimages>")
add_dependencies(tst_zuqtui_pictures zuqtui_drawimages)
zu_add_test(tst_zusc_basiccontrols SOURCES tst_zusc_basiccontrols.cpp LINKS ${_ui})
zu_add_test(tst_zusc_tabbar SOURCES tst_zusc_tabbar.cpp LINKS ${_ui})
zu_add_test(tst_zusc_attributetable SOURCES tst_zusc_attributetable.cpp LINKS ${_ui})
zu_add_test(tst_zusc_webdrawerlist SOURCES tst_zusc_webdrawerlist.cpp LINKS ${_ui})
zu_add_test(tst_zusc_websteplist SOURCES tst_zusc_websteplist.cpp LINKS ${_ui})
zu_add_test(tst_zusc_webconfiglist SOURCES tst_zusc_webconfiglist.cpp LINKS ${_ui})
zu_add_test(tst_zusc_webtranstool SOURCES tst_zusc_webtranstool.cpp LINKS ${_ui})
zu_add_test(tst_zupopdialog SOURCES tst_zupopdialog.cpp LINKS ${_ui})

# What the two builds do differently: one source, built against each build (the updater's with
# the updater's UI library only).
zu_add_test(tst_zuqtui_builds SOURCES tst_zuqtui_builds.cpp LINKS ${_ui})
zu_add_test(tst_zuqtui_builds_updater SOURCES tst_zuqtui_builds.cpp
  LINKS ZuQtUITestSupport_updater ZuUpdate_QtUi Qt5::Widgets Qt5::Quick Qt5::QuickWidgets Qt5::Qml)

# A showcase program: draws the controls into a PNG file (docs/zuqtui-controls.png is made with
# it under Xvfb). Installed with the libraries; the test only checks that it draws.
add_executable(zuqtui_showcase showcase/ZuQtUIShowcase.cpp)
target_link_libraries(zuqtui_showcase PRIVATE ZuQtUI Qt5::Widgets Qt5::Quick Qt5::QuickWidgets)
zu_install_program(zuqtui_showcase)
zu_add_showcase_test(zuqtui_showcase)
