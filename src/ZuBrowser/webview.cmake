# One tab: the web view with its form panel and fill scripts, the page translator, the word and
# currency tool and the katakana converter.
list(APPEND ZUBROWSER_SOURCES
  ZuBTransElement.h
  ZuBPageTranslater.h ZuBPageTranslater.cpp
  ZuBPieceReplacer.h ZuBPieceReplacer.cpp
  ZuBFillScript.h ZuBFillScript.cpp
  ZuBWebTransTool.h ZuBWebTransTool.cpp
  TransUsername.h TransUsername.cpp
  ZuBSavedValueRows.h
  ZuBWebView.h ZuBWebView.cpp)
list(APPEND ZUBROWSER_LINKS ZuBrowserBase ZuQtUI Qt5::Network Qt5::Widgets Qt5::QuickWidgets
  Qt5::WebKit Qt5::WebKitWidgets)
