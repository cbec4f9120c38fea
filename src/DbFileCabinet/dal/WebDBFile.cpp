/*
 * Fixes the module field's name to "ModuleId"; the base class does the rest.
 */
#include "WebDBFile.h"

namespace file_browser {

WebDBFile::WebDBFile(const DBFile &file, const QString &userId, const QString &moduleId)
    : WebOwnedRecord(file, userId, moduleId, QStringLiteral("ModuleId"))
{
}

WebDBFile::~WebDBFile() = default;

} // namespace file_browser
