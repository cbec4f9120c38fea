#pragma once

#include "dbfilecabinet_global.h"
#include "ZuFieldsObject.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace file_browser {

// One entry of a file's return history.
class DBFILECABINET_EXPORT FlowTable : public ZuFieldsObject
{
public:
    // Null keys and date, empty reason, RightCode 0.
    FlowTable();
    // A new random key.
    FlowTable(const QUuid &parentGuid, const QDateTime &registerDate, const QString &reason, int rightCode);
    FlowTable(const FlowTable &other);
    FlowTable &operator=(const FlowTable &other);
    ~FlowTable() override;

    void LoopFields(FieldsLooper &looper) const override;

    // Why this is no entry of the history of the file (or folder) fileId, for the log: it has no
    // key, or names no file or another one. Empty when it is one.
    QString FaultAsEntryOf(const QUuid &fileId) const;

    QUuid keyGuid;
    // The file the entry belongs to.
    QUuid parentGuid;
    QDateTime registerDate;
    // The reason the user gave.
    QString reason;
    int rightCode = 0;
};

} // namespace file_browser
