#pragma once

#include "dbfilecabinet_global.h"

#include <QString>

// Receives the folder tree from the file manager, parents before their children.
class DBFILECABINET_EXPORT IUiTreeFiller
{
public:
    IUiTreeFiller();
    virtual ~IUiTreeFiller();

    // Adds a folder row under the parent's row (null for a top-level folder) and returns the new
    // row, or null to skip the folder's subtree.
    virtual void *AddFolderItem(void *parentUiItem, const QString &title, qint64 treeId, int warningCount) = 0;
};
