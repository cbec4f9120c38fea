#pragma once

#include "zubrowser_global.h"

#include <QStringList>

// The tab history file "history.txt" in the working folder: one line per open web view, its key
// (the view's identity) in decimal, a comma and the page address. The file is UTF-8 and is
// rewritten atomically. A file that cannot be opened gives the debug message
// "Can't open the file!" and changes nothing.
class ZUBROWSER_EXPORT ZuBHistoryRestore
{
public:
    static QString filePath();

    // Removes the lines of key, then appends "key,url" (line breaks in url are left out).
    static void insertHistoryUrl(qint64 key, const QString &url);
    // Rewrites the file without the lines of key (a missing file is made empty).
    static void erasureHistoryUrl(qint64 key);
    // The addresses of all lines in file order: the text after the first comma, or the whole
    // line when it has none.
    static QStringList readAllUrl();
    // Empties the file; nothing when it does not exist.
    static void clearAllUrl();

private:
    static bool readLines(QStringList *lines);
    static bool writeLines(const QStringList &lines);
    static QStringList linesWithoutKey(const QStringList &lines, qint64 key);
};
