# The disk file manager and the file browser widget (ZuFileBrowser/, namespace zufile_browser),
# with their QML pages (QML/filebrowser.qrc, under ":/ZuQtUI/QML").
list(APPEND ZUQTUI_SOURCES
  ZuFileBrowser/ZuFileItemId.h ZuFileBrowser/ZuFileItemId.cpp
  ZuFileBrowser/FileItem.h ZuFileBrowser/FileItem.cpp
  ZuFileBrowser/TreeItem.h ZuFileBrowser/TreeItem.cpp
  ZuFileBrowser/ZuFileFillSize.h ZuFileBrowser/ZuFileFillStatus.h
  ZuFileBrowser/ZuIUiTreeFiller.h ZuFileBrowser/ZuIUiFileFiller.h
  ZuFileBrowser/ZuUiTreeFillerT.h ZuFileBrowser/ZuUiFileFillerT.h
  ZuFileBrowser/ZuIFileTransferListener.h
  ZuFileBrowser/ZuIFileManager.h ZuFileBrowser/ZuIFileManager.cpp
  ZuFileBrowser/ZuFileAutoLocker.h ZuFileBrowser/ZuFileAutoLocker.cpp
  ZuFileBrowser/ZuADiskFileManager.h ZuFileBrowser/ZuADiskFileManager.cpp
  ZuFileBrowser/ZuInitParam.h
  ZuFileBrowser/ZuFileBrowserPrompts.h ZuFileBrowser/ZuFileBrowserPrompts.cpp
  ZuFileBrowser/FileTransferListenerSender.h ZuFileBrowser/FileTransferListenerSender.cpp
  ZuFileBrowser/FileTransferListener.h ZuFileBrowser/FileTransferListener.cpp
  ZuFileBrowser/ZuFileBrowserWidget.h ZuFileBrowser/ZuFileBrowserWidget.cpp
  QML/filebrowser.qrc)
list(APPEND ZUQTUI_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/ZuFileBrowser)
