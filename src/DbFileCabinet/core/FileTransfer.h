#pragma once

#include "dbfilecabinet_global.h"
#include "ZuIThread.h"

#include <QSharedPointer>

namespace file_browser {

class DBFile;
class FileTask;
class IDataBase;
class IDataBaseLocal;
class IFileManager;
class IFileTransListener;

// Starts the transfer thread of one file: builds it over the two databases and the manager, hands
// it the listener (which it then owns) and a copy of the task, lists the file as its priority
// file, shares the force-end flag with it and starts it. Returns its run mutex.
class DBFILECABINET_EXPORT FileTransfer
{
public:
    FileTransfer(IDataBase *web, IDataBaseLocal *local);

    QSharedPointer<ZuMutex> StartUpload(const DBFile &file, IFileManager *manager, const ZuForceEndFlag &forceEnd,
                                        IFileTransListener *listener, const FileTask &task) const;
    QSharedPointer<ZuMutex> StartDownload(const DBFile &file, IFileManager *manager, const ZuForceEndFlag &forceEnd,
                                          IFileTransListener *listener, const FileTask &task) const;

private:
    IDataBase *m_web;
    IDataBaseLocal *m_local;
};

} // namespace file_browser
