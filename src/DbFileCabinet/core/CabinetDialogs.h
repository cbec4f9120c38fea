#pragma once

#include "dbfilecabinet_global.h"

#include <QString>

namespace file_browser {

// What the file manager shows the user and hands to the desktop: a yes/no question, a notice and
// the opening of a working copy. The default shows message boxes without a parent and opens
// through the desktop's default application; a host or a test may put its own in place
// (FileManagerDB::SetDialogs).
class DBFILECABINET_EXPORT CabinetDialogs
{
public:
    CabinetDialogs();
    CabinetDialogs(const CabinetDialogs &) = delete;
    CabinetDialogs &operator=(const CabinetDialogs &) = delete;
    virtual ~CabinetDialogs();

    // A warning box with Yes and No and no default button; true for Yes.
    virtual bool AskYesNo(const QString &title, const QString &text);
    // An information box with Ok.
    virtual void ShowInformation(const QString &title, const QString &text);
    // Opens the file with the desktop's default application; the result is not looked at.
    virtual void OpenWithDesktop(const QString &path);
};

} // namespace file_browser
