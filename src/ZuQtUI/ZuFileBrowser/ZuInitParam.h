#pragma once

#include <QString>
#include <QtGlobal>

namespace zufile_browser {

// How a file browser widget starts: the width of its folder tree and the size of its icons in
// pixels, the largest file it adds or takes as a replacement, in bytes, and its QML page (a
// local file; empty for the library's own page).
struct ZuInitParam
{
    ZuInitParam(int treeWidth, int iconSize, qint64 maxFileSize, const QString &qmlFile)
        : treeWidth(treeWidth)
        , iconSize(iconSize)
        , maxFileSize(maxFileSize)
        , qmlFile(qmlFile)
    {
    }

    int treeWidth;
    int iconSize;
    qint64 maxFileSize;
    QString qmlFile;
};

} // namespace zufile_browser
