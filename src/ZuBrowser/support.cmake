# The settings file, the check of downloaded file names and the tab history file.
list(APPEND ZUBROWSER_SOURCES
  ZuBSettings.h ZuBSettings.cpp
  ZuBConfigName.h ZuBConfigName.cpp
  ZuBHistoryRestore.h ZuBHistoryRestore.cpp)
