#pragma once

#include "CatalogTreeItem.h"
#include "WebOwnedRecord.h"

namespace file_browser {

// The parameter of the service's "InsertDbTree": the folder's fields, "UserId" and "MoudleId"
// (the service's contract spells it so).
class DBFILECABINET_EXPORT WebDBTree : public WebOwnedRecord
{
public:
    WebDBTree(const CatalogTreeItem &folder, const QString &userId, const QString &moduleId);
    ~WebDBTree() override;
};

} // namespace file_browser
