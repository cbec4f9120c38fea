#pragma once

#include "IDBTaskThread.h"

namespace file_browser {

class IDataBase;

// A worker that also reaches the remote database. A web call that fails throws ZuDBException,
// which ends the round with a 100 ms pause (IDBTaskThread::RunLoop); a step that can tell a reply
// refused for its own file (ZuRefusedReplyException) from an unreachable service fails only its
// task instead (NoteFailedTask) and lets the round go on.
class DBFILECABINET_EXPORT IDBAndWebTaskThread : public IDBTaskThread
{
public:
    IDBAndWebTaskThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager);
    ~IDBAndWebTaskThread() override;

    IDataBase *GetWeb() const;

private:
    IDataBase *const m_web;
};

} // namespace file_browser
