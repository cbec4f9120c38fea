#pragma once

#include "DBFile.h"
#include "WebOwnedRecord.h"

namespace file_browser {

// The parameter of the service's "InsertDbFile": the file's fields, "UserId" and "ModuleId".
class DBFILECABINET_EXPORT WebDBFile : public WebOwnedRecord
{
public:
    WebDBFile(const DBFile &file, const QString &userId, const QString &moduleId);
    ~WebDBFile() override;
};

} // namespace file_browser
