/*
 * Builds the root with explicit null keys, since a default item would get a random one.
 */
#include "CatalogTree.h"

namespace file_browser {

CatalogTree::CatalogTree()
    : CatalogTreeItem(QUuid(), QUuid(), QString(), 0)
{
}

CatalogTree::~CatalogTree() = default;

void CatalogTree::LoopFields(FieldsLooper &looper) const
{
    CatalogTreeItem::LoopFields(looper);
}

} // namespace file_browser
