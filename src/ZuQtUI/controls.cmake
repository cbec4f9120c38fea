# QML hosts, control registry, the controls of the browser's screens, the pop-up dialog and the
# QML debug log (ZuQuickControl/), with their QtQuick 2 documents (QML22/ZuSC/).
list(APPEND ZUQTUI_SOURCES
  ZuQuickControl/ZuASC_Object.h ZuQuickControl/ZuASC_Object.cpp
  ZuQuickControl/ZuSC_OwnedList.h ZuQuickControl/ZuSC_SetAndNotify.h
  ZuQuickControl/ZuSC_ObjectCore.h ZuQuickControl/ZuSC_ObjectCore.cpp
  ZuQuickControl/ZuSC_AQuickHost.h ZuQuickControl/ZuSC_AQuickHost.cpp
  ZuQuickControl/ZuSiteIconProvider.h ZuQuickControl/ZuSiteIconProvider.cpp
  ZuQuickControl/ZuSC_QuickWidget.h ZuQuickControl/ZuSC_QuickWidget.cpp
  ZuQuickControl/ZuSC_DeclarativeView.h ZuQuickControl/ZuSC_DeclarativeView.cpp
  ZuQuickControl/ZuSC_Button.h ZuQuickControl/ZuSC_Button.cpp
  ZuQuickControl/ZuSC_Container.h ZuQuickControl/ZuSC_Container.cpp
  ZuQuickControl/ZuSC_Edit.h ZuQuickControl/ZuSC_Edit.cpp
  ZuQuickControl/ZuSC_Image.h ZuQuickControl/ZuSC_Image.cpp
  ZuQuickControl/ZuSC_Text.h ZuQuickControl/ZuSC_Text.cpp
  ZuQuickControl/ZuSC_TabBar.h ZuQuickControl/ZuSC_TabBar.cpp
  ZuQuickControl/ZuSC_CloseTab.h ZuQuickControl/ZuSC_CloseTab.cpp
  ZuQuickControl/ZuSC_AttributeTable.h ZuQuickControl/ZuSC_AttributeTable.cpp
  ZuQuickControl/ZuSC_AttributeItem.h ZuQuickControl/ZuSC_AttributeItem.cpp
  ZuQuickControl/ZuSC_WebDrawerList.h ZuQuickControl/ZuSC_WebDrawerList.cpp
  ZuQuickControl/ZuSC_WebDrawerItem.h ZuQuickControl/ZuSC_WebDrawerItem.cpp
  ZuQuickControl/ZuSC_WebDrawerSubItem.h ZuQuickControl/ZuSC_WebDrawerSubItem.cpp
  ZuQuickControl/ZuSC_WebBigStepList.h ZuQuickControl/ZuSC_WebBigStepList.cpp
  ZuQuickControl/ZuSC_WebStepList.h ZuQuickControl/ZuSC_WebStepList.cpp
  ZuQuickControl/ZuSC_WebStepItem.h ZuQuickControl/ZuSC_WebStepItem.cpp
  ZuQuickControl/ZuSC_WebStepImage.h ZuQuickControl/ZuSC_WebStepImage.cpp
  ZuQuickControl/ZuSC_WebConfigList.h ZuQuickControl/ZuSC_WebConfigList.cpp
  ZuQuickControl/ZuSC_WebConfig.h ZuQuickControl/ZuSC_WebConfig.cpp
  ZuQuickControl/ZuSC_WebTransTool.h ZuQuickControl/ZuSC_WebTransTool.cpp
  ZuQuickControl/ZuPopDialog.h ZuQuickControl/ZuPopDialog.cpp
  ZuQuickControl/ZuQMLDebuger.h ZuQuickControl/ZuQMLDebuger.cpp)
# The QtQuick 2 documents differ between the builds: the updater's build leaves out the guide,
# configuration and translation documents and keeps earlier forms of nine others
# (QML22/updater/ZuSC), at the same resource paths.
list(APPEND ZUQTUI_MAIN_RESOURCES QML22/QML22.qrc)
list(APPEND ZUQTUI_UPDATER_RESOURCES QML22/QML22_updater.qrc)
list(APPEND ZUQTUI_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/ZuQuickControl)
# The site icons of the tab strip (ZuSiteIconProvider).
list(APPEND ZUQTUI_LINKS Qt5::Network)
