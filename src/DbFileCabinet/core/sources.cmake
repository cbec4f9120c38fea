# The file manager's interface (start parameters, listener, fillers) and the flow kinds with their
# successor table.
list(APPEND DBFILECABINET_SOURCES
  core/InitParam.h
  core/FileUiState.h
  core/IFileTransferListener.h core/IFileTransferListener.cpp
  core/IUiTreeFiller.h core/IUiTreeFiller.cpp
  core/IUiFileFiller.h core/IUiFileFiller.cpp
  core/IFileManager.h core/IFileManager.cpp
  core/FlowNode.h
  core/FlowOperations.h core/FlowOperations.cpp)
