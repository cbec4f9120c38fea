# The main window (tabs, title bar, left drawer, start-up with the configuration download), its
# small Qt Quick windows (ZuBrowser/*.qml in ZuBrowser.qrc), the address normalisation, the
# storing of favourites and the start of the updater.
list(APPEND ZUBROWSER_SOURCES
  ZuBAddress.h ZuBAddress.cpp
  ZuBConfigDownload.h ZuBConfigDownload.cpp
  ZuBFavoriteStore.h ZuBFavoriteStore.cpp
  ZuBUpdaterLauncher.h ZuBUpdaterLauncher.cpp
  ZuBQMLDialog.h ZuBQMLDialog.cpp
  ZuBQuickPanel.h ZuBQuickPanel.cpp
  ZuBDoubleClicked.h ZuBDoubleClicked.cpp
  ZuBrowIcoMenu.h ZuBrowIcoMenu.cpp
  ZuBShowImage.h ZuBShowImage.cpp
  ZuBrowser.h ZuBrowser.cpp ZuBrowserTabs.cpp ZuBrowserDrawer.cpp)
list(APPEND ZUBROWSER_LINKS ZuFileTransfer ZuFileTransferEx ZuBrowserBase ZuQtUI Qt5::Network Qt5::Widgets
  Qt5::Quick Qt5::QuickWidgets Qt5::WebKitWidgets)
