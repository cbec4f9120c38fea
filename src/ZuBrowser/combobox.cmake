# The address combo box (ZuBWebComboBox and its screen ZuBrowser/ZuBWebComboBox.qml in
# ZuBrowser.qrc), and the main window's slot that fills it.
list(APPEND ZUBROWSER_SOURCES ZuBWebComboBox.h ZuBWebComboBox.cpp)
list(APPEND ZUBROWSER_LINKS Qt5::Network Qt5::Qml Qt5::Quick)
