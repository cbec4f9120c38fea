# Records, the database interfaces, the local database (SQLite file or ODBC) and the remote
# database over the cabinet's SOAP web service.
list(APPEND DBFILECABINET_SOURCES
  dal/CabinetLog.h dal/CabinetLog.cpp
  dal/FlowKind.h
  dal/DBFile.h dal/DBFile.cpp
  dal/FileTask.h dal/FileTask.cpp
  dal/FlowTable.h dal/FlowTable.cpp
  dal/CatalogTreeItem.h dal/CatalogTreeItem.cpp
  dal/CatalogTree.h dal/CatalogTree.cpp
  dal/ZuSmartList.h
  dal/file_browser/ZuDBException.h dal/file_browser/ZuDBException.cpp
  dal/file_browser/ZuRefusedReplyException.h dal/file_browser/ZuRefusedReplyException.cpp
  dal/file_browser/IWebResponseListener.h dal/file_browser/IWebResponseListener.cpp
  dal/IRightCheck.h dal/IRightCheck.cpp
  dal/IDataBase.h dal/IDataBase.cpp
  dal/IDataBaseLocal.h dal/IDataBaseLocal.cpp
  dal/SqlPieces.h dal/SqlPieces.cpp
  dal/LocalConnection.h dal/LocalConnection.cpp
  dal/LocalConnectionSet.h dal/LocalConnectionSet.cpp
  dal/DataBaseLocalQSql.h dal/DataBaseLocalQSql.cpp
  dal/DataBaseLocalMdb.h dal/DataBaseLocalMdb.cpp
  dal/DataBaseLocalSqlServer.h dal/DataBaseLocalSqlServer.cpp
  dal/CabinetSchema.h dal/CabinetSchema.cpp dal/CabinetSchema.sql dal/dal.qrc
  dal/QtSoapContractStruct.h dal/QtSoapContractStruct.cpp
  dal/QtWebArgumentObject.h dal/QtWebArgumentObject.cpp
  dal/QtWebArgumentArrary.h dal/QtWebArgumentArrary.cpp
  dal/WebOwnedRecord.h dal/WebOwnedRecord.cpp
  dal/WebDBFile.h dal/WebDBFile.cpp
  dal/WebDBTree.h dal/WebDBTree.cpp
  dal/DataBaseWebService.h dal/DataBaseWebService.cpp)
