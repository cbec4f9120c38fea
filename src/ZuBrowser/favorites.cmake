# The favourites window (ZuBOFavoriteList with its folders) and the browser's own Qt Quick screens
# under "qrc:/ZuBrowser/" (ZuBrowser/*.qml, listed in ZuBrowser.qrc).
list(APPEND ZUBROWSER_SOURCES
  ZuBFavorites.h ZuBFavorites.cpp
  ZuBOFavoriteList.h ZuBOFavoriteList.cpp
  ZuBrowser.qrc)
list(APPEND ZUBROWSER_LINKS Qt5::Gui Qt5::Qml Qt5::Quick)
