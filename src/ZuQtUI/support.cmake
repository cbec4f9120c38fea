# QML support objects (icon cache, keyed timer, wheel items), the view of the older pages with
# its "com.zutv" types, the native-window host (ZuQuickControl/), and the shared components of
# those pages (QML/components.qrc, under ":/ZuQtUI/QML").
list(APPEND ZUQTUI_SOURCES
  ZuQuickControl/ZuTimer.h ZuQuickControl/ZuTimer.cpp
  ZuQuickControl/ZuFileTypeIcon.h ZuQuickControl/ZuFileTypeIcon.cpp
  ZuQuickControl/ZuQMLHelper.h ZuQuickControl/ZuQMLHelper.cpp
  ZuQuickControl/QGlobalMouseWheelManager.h ZuQuickControl/QGlobalMouseWheelManager.cpp
  ZuQuickControl/QQMLItem_MouseWheel.h ZuQuickControl/QQMLItem_MouseWheel.cpp
  ZuQuickControl/ZuDeclarativeView.h ZuQuickControl/ZuDeclarativeView.cpp
  ZuQuickControl/QWinQuickWidget.h ZuQuickControl/QWinQuickWidget.cpp
  QML/components.qrc)
list(APPEND ZUQTUI_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/ZuQuickControl)
