# The options model and the browser's XML records (OptionClass/): options, favourite-site tree,
# variables, user-information rows, sheets with their items, user options with the visit list,
# guide steps, the configuration index and list, and the protection of secret variables.
list(APPEND ZUBROWSER_SOURCES
  OptionClass/ZuBRecordList.h
  OptionClass/ZuBOReferenceField.h OptionClass/ZuBOReferenceField.cpp
  OptionClass/ZuBSecretBox.h OptionClass/ZuBSecretBox.cpp
  OptionClass/ZuBSecretKeyFile.h OptionClass/ZuBSecretKeyFile.cpp
  OptionClass/ZuBSecretKeyState.h OptionClass/ZuBSecretKeyState.cpp
  OptionClass/ZuBUnreadableFile.h OptionClass/ZuBUnreadableFile.cpp
  OptionClass/ZuBOOption.h OptionClass/ZuBOOption.cpp
  OptionClass/ZuBOWeb.h OptionClass/ZuBOWeb.cpp
  OptionClass/ZuBOWebItem.h OptionClass/ZuBOWebItem.cpp
  OptionClass/ZuBOVarSheet.h OptionClass/ZuBOVarSheet.cpp
  OptionClass/ZuBOUserInfo.h OptionClass/ZuBOUserInfo.cpp
  OptionClass/ZuBOUserInfoItem.h OptionClass/ZuBOUserInfoItem.cpp
  OptionClass/ZuBOSheet.h OptionClass/ZuBOSheet.cpp
  OptionClass/ZuBORegexSheet.h OptionClass/ZuBORegexSheet.cpp
  OptionClass/ZuBOSheetItem.h OptionClass/ZuBOSheetItem.cpp
  OptionClass/ZuBOSheetItemCmd.h OptionClass/ZuBOSheetItemCmd.cpp
  OptionClass/ZuBOComboxItem.h OptionClass/ZuBOComboxItem.cpp
  OptionClass/ZuBUserOption.h OptionClass/ZuBUserOption.cpp
  OptionClass/ZuBUserOptionItem.h OptionClass/ZuBUserOptionItem.cpp
  OptionClass/ZuBBigStepList.h OptionClass/ZuBBigStepList.cpp
  OptionClass/ZuBStepList.h OptionClass/ZuBStepList.cpp
  OptionClass/ZuBStepItem.h OptionClass/ZuBStepItem.cpp
  OptionClass/ZuBStepImage.h OptionClass/ZuBStepImage.cpp
  OptionClass/ZuBConfigAdmini.h OptionClass/ZuBConfigAdmini.cpp
  OptionClass/ZuBConfigItem.h OptionClass/ZuBConfigItem.cpp
  OptionClass/ZuBWebConfigList.h OptionClass/ZuBWebConfigList.cpp
  OptionClass/ZuBWebConfig.h OptionClass/ZuBWebConfig.cpp)
list(APPEND ZUBROWSER_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/OptionClass)
list(APPEND ZUBROWSER_LINKS OpenSSL::Crypto)
