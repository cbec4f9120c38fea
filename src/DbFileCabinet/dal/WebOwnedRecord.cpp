/*
 * Presents a wrapped record and two identity fields as one flat record without copying the
 * record's fields.
 */
#include "WebOwnedRecord.h"

namespace file_browser {

WebOwnedRecord::WebOwnedRecord(const ZuFieldsObject &record, const QString &userId, const QString &moduleId,
                               const QString &moduleFieldName)
    : m_record(&record)
    , m_userId(userId)
    , m_moduleId(moduleId)
    , m_moduleFieldName(moduleFieldName)
{
}

WebOwnedRecord::WebOwnedRecord(const WebOwnedRecord &other) = default;
WebOwnedRecord::~WebOwnedRecord() = default;

void WebOwnedRecord::LoopFields(FieldsLooper &looper) const
{
    // Keeps the looper's last answer: without it, a looper that stopped inside the record would
    // still be shown the two added fields.
    bool goOn = true;
    FieldsLooperF relay([&looper, &goOn](ZuFieldPtr &field) {
        goOn = looper.OnField(field);
        return goOn;
    });
    m_record->LoopFields(relay);
    // The && chain skips the module field when the looper stops at "UserId".
    goOn && looper.Visit(QStringLiteral("UserId"), m_userId) && looper.Visit(m_moduleFieldName, m_moduleId);
}

} // namespace file_browser
