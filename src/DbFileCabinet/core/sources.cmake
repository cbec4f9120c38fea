# The file manager: its interface, the flow kinds with their successor table, the worker threads
# (working copies, transfers over the file server, remote synchronisation), the reading and writing
# managers and the database file device.
list(APPEND DBFILECABINET_SOURCES
  core/InitParam.h
  core/FileUiState.h
  core/IFileTransferListener.h core/IFileTransferListener.cpp
  core/IUiTreeFiller.h core/IUiTreeFiller.cpp
  core/IUiFileFiller.h core/IUiFileFiller.cpp
  core/IFileManager.h core/IFileManager.cpp
  core/FlowNode.h
  core/FlowOperations.h core/FlowOperations.cpp
  core/GuidLockList.h core/GuidLockList.cpp
  core/FileAutoLocker.h core/FileAutoLocker.cpp
  core/IDBTaskThread.h core/IDBTaskThread.cpp
  core/IDBAndWebTaskThread.h core/IDBAndWebTaskThread.cpp
  core/RunOneTask.h core/RunOneTask.cpp
  core/RemoteCallThread.h core/RemoteCallThread.cpp
  core/CabinetArchive.h core/CabinetArchive.cpp
  core/DiskExchangeLocalDB.h core/DiskExchangeLocalDB.cpp
  core/DiskToLocalDBThread.h core/DiskToLocalDBThread.cpp
  core/LocalDBToDiskThread.h core/LocalDBToDiskThread.cpp
  core/WorkingCopyChecksums.h core/WorkingCopyChecksums.cpp
  core/WorkingCopyScan.h core/WorkingCopyScan.cpp
  core/FileScanLocalDBMD5Thread.h core/FileScanLocalDBMD5Thread.cpp
  core/file_browser/IFileTransListener.h core/file_browser/IFileTransListener.cpp
  core/file_browser/FileTransListenerT.h
  core/AFileTransferThread.h core/AFileTransferThread.cpp
  core/file_browser/FileUploadThread.h core/file_browser/FileUploadThread.cpp
  core/file_browser/FileDownloadThread.h core/file_browser/FileDownloadThread.cpp
  core/FileTransfer.h core/FileTransfer.cpp
  core/file_browser/FileExchangeThread.h core/file_browser/FileExchangeThread.cpp
  core/MirrorFlowTables.h core/MirrorFlowTables.cpp
  core/WebRevision.h core/WebRevision.cpp
  core/WebToLocalThread.h core/WebToLocalThread.cpp
  core/WebScanThread.h core/WebScanThread.cpp
  core/LocalToWebThread.h core/LocalToWebThread.cpp
  core/CabinetPrompts.h core/CabinetPrompts.cpp
  core/FileManagerDB.h core/FileManagerDB.cpp
  core/FileManagerDBWriter.h core/FileManagerDBWriter.cpp
  core/FileManagerDBReader.h core/FileManagerDBReader.cpp
  core/DBFileDevice.h core/DBFileDevice.cpp)
