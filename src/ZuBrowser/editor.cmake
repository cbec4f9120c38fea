# The options editor (ZuBrowserOption), which the maintenance program of the same name shows
# (ZuBrowserOptionMain.cpp, see CMakeLists.txt).
list(APPEND ZUBROWSER_SOURCES ZuBrowserOption.h ZuBrowserOption.cpp)
list(APPEND ZUBROWSER_LINKS Qt5::Widgets)
