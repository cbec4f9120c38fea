#pragma once

#include "CatalogTreeItem.h"

namespace file_browser {

// The root of the folder tree: null key, no parent key, empty title, SortIndex 0; its children
// are the top-level folders.
class DBFILECABINET_EXPORT CatalogTree : public CatalogTreeItem
{
public:
    CatalogTree();
    ~CatalogTree() override;

    void LoopFields(FieldsLooper &looper) const override;
};

} // namespace file_browser
