# Tests of the page shower, once with the UI library and once with the updater's build of it.
zu_add_test(tst_zupageshower SOURCES tst_zupageshower.cpp
  LINKS ZuQtUI Qt5::Widgets Qt5::Quick Qt5::QuickWidgets)
zu_add_test(tst_zupageshower_updater SOURCES tst_zupageshower.cpp
  LINKS ZuUpdate_QtUi Qt5::Widgets Qt5::Quick Qt5::QuickWidgets)
