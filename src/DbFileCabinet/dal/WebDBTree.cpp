/*
 * Binds a folder to the base class; the field name must keep its odd spelling.
 */
#include "WebDBTree.h"

namespace file_browser {

WebDBTree::WebDBTree(const CatalogTreeItem &folder, const QString &userId, const QString &moduleId)
    : WebOwnedRecord(folder, userId, moduleId, QStringLiteral("MoudleId"))
{
}

WebDBTree::~WebDBTree() = default;

} // namespace file_browser
