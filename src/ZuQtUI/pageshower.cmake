# The page shower dialog (ZuQuickControl/, namespace zupage_shower) and its QML
# (QML/pageshower.qrc, under ":/ZuQtUI/QML").
list(APPEND ZUQTUI_SOURCES
  ZuQuickControl/PageInfo.h ZuQuickControl/PageInfo.cpp
  ZuQuickControl/ZuPageShower.h ZuQuickControl/ZuPageShower.cpp
  QML/pageshower.qrc)
