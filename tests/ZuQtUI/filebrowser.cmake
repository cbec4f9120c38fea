# Tests of the disk file manager, the file browser widget and its QML views, over real temporary
# folder trees. A test manager (filebrowser/) supplies the policy the library leaves open.
add_library(ZuFileBrowserTestSupport STATIC
  filebrowser/ZuTestFileManager.h filebrowser/ZuTestFileManager.cpp
  filebrowser/ZuTestFolder.h filebrowser/ZuTestFolder.cpp
  filebrowser/ZuTestPrompts.h filebrowser/ZuTestPrompts.cpp
  filebrowser/ZuOpenedUrls.h filebrowser/ZuOpenedUrls.cpp
  filebrowser/ZuTestBrowser.h filebrowser/ZuTestBrowser.cpp)
target_include_directories(ZuFileBrowserTestSupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/filebrowser)
target_link_libraries(ZuFileBrowserTestSupport PUBLIC ZuQtUI Qt5::Widgets)

zu_add_test(tst_zudiskfilemanager SOURCES tst_zudiskfilemanager.cpp
  LINKS ZuFileBrowserTestSupport ZuQtUI Qt5::Widgets)
zu_add_test(tst_zufilebrowserwidget SOURCES tst_zufilebrowserwidget.cpp
  LINKS ZuFileBrowserTestSupport ZuQtUITestSupport ZuQtUI Qt5::Widgets Qt5::Quick Qt5::QuickWidgets)
zu_add_test(tst_zufileviews SOURCES tst_zufileviews.cpp
  LINKS ZuFileBrowserTestSupport ZuQtUITestSupport ZuQtUI Qt5::Widgets Qt5::Quick Qt5::QuickWidgets)

# A showcase program: draws the file browser on a sample folder into a PNG file
# (docs/zuqtui-filebrowser.png is made with it under Xvfb). Installed with the libraries.
add_executable(zuqtui_filebrowser_showcase showcase/ZuFileBrowserShowcase.cpp)
target_link_libraries(zuqtui_filebrowser_showcase PRIVATE ZuFileBrowserTestSupport ZuQtUI Qt5::Widgets
  Qt5::Quick Qt5::QuickWidgets)
zu_install_program(zuqtui_filebrowser_showcase)
zu_add_showcase_test(zuqtui_filebrowser_showcase)
