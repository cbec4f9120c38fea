# The page pieces every tab relies on: the shared cookie jar, the web page with its settings and
# new-window rule, the proxy (the user's values or the system's) with its dialog, the picture
# dialog and the offered button.
list(APPEND ZUBROWSER_SOURCES
  ZuCookie.h ZuCookie.cpp
  ZuWebPage.h ZuWebPage.cpp
  SystemProxy.h SystemProxy.cpp
  ZuBProxyDialog.h ZuBProxyDialog.cpp
  ZuImageDialog.h ZuImageDialog.cpp
  ZuPushButton.h ZuPushButton.cpp)
list(APPEND ZUBROWSER_LINKS Qt5::Network Qt5::Widgets Qt5::WebKit Qt5::WebKitWidgets)
