#pragma once

#include "dbfilecabinet_global.h"
#include "ZuFieldsObject.h"

#include <QString>

namespace file_browser {

// A record as the service's inserts take it: the wrapped record's fields, then "UserId" and the
// module field, carrying the identity under which the cabinet works. It only points to the
// record, which must outlive it.
class DBFILECABINET_EXPORT WebOwnedRecord : public ZuFieldsObject
{
public:
    WebOwnedRecord(const ZuFieldsObject &record, const QString &userId, const QString &moduleId,
                   const QString &moduleFieldName);
    WebOwnedRecord(const WebOwnedRecord &other);
    ~WebOwnedRecord() override;

    void LoopFields(FieldsLooper &looper) const override;

private:
    const ZuFieldsObject *m_record;
    QString m_userId;
    QString m_moduleId;
    QString m_moduleFieldName;
};

} // namespace file_browser
