#pragma once

#include "zuqtui_global.h"

#include <QPixmap>
#include <QString>

#include <functional>

// The large pictures of file types and of folders that the file views show. The built-in
// source asks Qt's MIME database for the type of an extension and takes that type's icon from
// the icon theme; without a theme icon it takes Qt's file icon provider, and when even that
// gives nothing it draws a plain page. It never loads a library. Tests (and hosts with icons of
// their own) put another source in place with setSource.
class ZUQTUI_EXPORT ZuFileTypeIcon
{
public:
    // The picture for an extension (without its dot, any case), or for a folder when `folder`
    // is true (the extension is then empty). A null pixmap means "no picture".
    using Source = std::function<QPixmap(const QString &extension, bool folder)>;

    // The edge of the pictures the built-in source gives.
    static constexpr int kLargeSize = 256;

    static QPixmap forExtension(const QString &extension);
    static QPixmap forFolder();

    // Replaces the source for the whole process; an empty function brings back the built-in one.
    static void setSource(Source source);
    static QPixmap builtIn(const QString &extension, bool folder);

private:
    static QPixmap fromSource(const QString &extension, bool folder);
    static QPixmap drawPage(const QString &extension);
};
