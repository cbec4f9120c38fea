# The notice the command server may push to the main window (ZuBrowserNotice.cpp, the window's
# RecvCommand), shown in a QML engine that reaches no network.
list(APPEND ZUBROWSER_SOURCES
  ZuBOfflineNetwork.h ZuBOfflineNetwork.cpp
  ZuBNoticeView.h ZuBNoticeView.cpp
  ZuBrowserNotice.cpp)
list(APPEND ZUBROWSER_LINKS ZuBrowserBase Qt5::Network Qt5::Qml Qt5::Quick Qt5::QuickWidgets)
