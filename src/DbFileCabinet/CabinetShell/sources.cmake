# The cabinet widget: the QML scene's host over a file manager, its notice relay and fillers, and
# the library's named class. The scene "ZuSystem/FileBrowser.qml" is copied beside the built
# programs and installed with them; hosts load it from their working folder.
list(APPEND DBFILECABINET_SOURCES
  CabinetShell/DbFileCabinet.h CabinetShell/DbFileCabinet.cpp
  CabinetShell/UiTreeFillerT.h
  CabinetShell/UiFileFillerT.h
  CabinetShell/file_browser/FileTransferListenerSender.h CabinetShell/file_browser/FileTransferListenerSender.cpp
  CabinetShell/file_browser/FileTransferListener.h CabinetShell/file_browser/FileTransferListener.cpp
  CabinetShell/DbFileCabinetWidget.h CabinetShell/DbFileCabinetWidget.cpp
  CabinetShell/ZuSystem/FileBrowser.qml)
