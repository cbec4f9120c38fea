#pragma once

#include "dbfilecabinet_global.h"
#include "FlowKind.h"
#include "ZuFieldsObject.h"

#include <QDateTime>
#include <QUuid>

namespace file_browser {

// One pending step of work on a file or folder, stored in the local task table. The queue order
// is RegisterDate, oldest first.
class DBFILECABINET_EXPORT FileTask : public ZuFieldsObject
{
public:
    // Null keys, kind FlowEnd, registered now, no workload. Stored tasks are made with the value
    // constructor.
    FileTask();
    // A new random key, registered now.
    FileTask(const QUuid &fileGuid, FlowKind flowKind, int allWorkload, int curWorkload);
    FileTask(const FileTask &other);
    FileTask &operator=(const FileTask &other);
    ~FileTask() override;

    void LoopFields(FieldsLooper &looper) const override;

    QUuid keyGuid;
    // The file or folder the task works on.
    QUuid fileGuid;
    FlowKind flowKind = FlowEnd;
    QDateTime registerDate;
    // Total work of the step (the transfers write the size in bytes) and the work done.
    int allWorkload = 0;
    int curWorkload = 0;
};

} // namespace file_browser
