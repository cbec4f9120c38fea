# Trees shown in QML: the tree node templates and the model base (ZuPublic/), and the file rows,
# items and models of the file views (ZuFileBrowser/).
list(APPEND ZUQTUI_SOURCES
  ZuPublic/ZuTreeItem.h ZuPublic/ZuQuickTreeItem.h
  ZuPublic/ZuQuickTreeModelInterface.h ZuPublic/ZuQuickTreeModelInterface.cpp
  ZuPublic/ZuQuickTreeModel.h
  ZuFileBrowser/ZuQuickCmd.h ZuFileBrowser/ZuQuickCmd.cpp
  ZuFileBrowser/ZuQuickTreeItem_AFile.h ZuFileBrowser/ZuQuickTreeItem_AFile.cpp
  ZuFileBrowser/ZuQuickTreeItem_File.h
  ZuFileBrowser/ZuQuickTreeItem_CmdFile.h ZuFileBrowser/ZuQuickTreeItem_CmdFile.cpp
  ZuFileBrowser/ZuQuickFileItem.h ZuFileBrowser/ZuQuickFileItem.cpp
  ZuFileBrowser/ZuQuickFileCmdItem.h ZuFileBrowser/ZuQuickFileCmdItem.cpp
  ZuFileBrowser/ZuQuickTreeFileModel.h ZuFileBrowser/ZuQuickTreeFileModel.cpp
  ZuFileBrowser/ZuQuickTreeFileCmdModel.h ZuFileBrowser/ZuQuickTreeFileCmdModel.cpp)
list(APPEND ZUQTUI_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/ZuPublic ${CMAKE_CURRENT_SOURCE_DIR}/ZuFileBrowser)
