# Tests of the disk file manager, the file browser widget and its QML views, over real temporary
# folder trees. A test manager (filebrowser/) supplies the policy the library leaves open.
add_library(ZuFileBrowserTestSupport STATIC
  filebrowser/ZuTestFileManager.h filebrowser/ZuTestFileManager.cpp
  filebrowser/ZuTestFolder.h filebrowser/ZuTestFolder.cpp)
target_include_directories(ZuFileBrowserTestSupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/filebrowser)
target_link_libraries(ZuFileBrowserTestSupport PUBLIC ZuQtUI)

zu_add_test(tst_zudiskfilemanager SOURCES tst_zudiskfilemanager.cpp
  LINKS ZuFileBrowserTestSupport ZuQtUI Qt5::Widgets)
