/*
 * Raises a record's revision by one, and takes over the revision the server holds for a record
 * that was sent.
 */
#include "WebRevision.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "IDataBase.h"
#include "SqlPieces.h"
#include "file_browser/ZuDBException.h"

#include <memory>

namespace file_browser {

DBFile NextRevision(const DBFile &record)
{
    DBFile next = record;
    ++next.rightCode;
    return next;
}

DBFile AsHeldByServer(const IDataBase &web, const DBFile &sent)
{
    std::unique_ptr<DBFile> held;
    try {
        held.reset(web.GetDBFile(sent.keyGuid, nullptr));
    } catch (const ZuDBException &) {
        ZU_CABINET_DEBUG() << QStringLiteral("网络调用失败");
    }
    if (!held)
        return sent;
    // With 8 sent and 9 held, the result carries 9 if RightCode is the only difference; if another
    // field differs too, the record comes back with its 8.
    const QString rightCode = SqlPieces::FieldNameOf(sent, &sent.rightCode);
    for (const ZuFieldPtr &field : held->DiffrentFields(sent)) {
        if (field->GetName() != rightCode)
            return sent;
    }
    DBFile stored = sent;
    stored.rightCode = held->rightCode;
    return stored;
}

} // namespace file_browser
