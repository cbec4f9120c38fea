# The script string escaper, checked by a real script engine (QtWebKit, offscreen).
zu_add_test(tst_jsstringliteral SOURCES tst_jsstringliteral.cpp
  LINKS ZuQtBase ZuException ZuLog Qt5::WebKitWidgets Qt5::WebKit Qt5::Widgets)
