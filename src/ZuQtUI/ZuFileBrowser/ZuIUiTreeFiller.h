#pragma once

#include <QString>

namespace zufile_browser {

// Receives a folder tree from a file manager, one folder row at a time, parents first.
class ZuIUiTreeFiller
{
public:
    virtual ~ZuIUiTreeFiller() = default;
    // Adds a folder row under the row that parent names (null: the top level) and returns the
    // handle that names the new row as the parent of its subfolders.
    virtual void *FillTreeRow(void *parent, const QString &title, unsigned long id, int fileCount) = 0;
};

} // namespace zufile_browser
