#pragma once

#include "ZuFileBrowserWidget.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

class QMimeData;

namespace zutest {

class ZuTestFileManager;
class ZuTestPrompts;

// A file browser widget over a temporary folder tree: root/ is browsed, src/ holds files to add
// (entries as for MakeFolderTree). The widget answers its dialogs through ZuTestPrompts and
// refreshes 10 ms after a change.
class ZuTestBrowser
{
    QTemporaryDir m_dir; // first: the paths below are made in it

public:
    ZuTestBrowser(const QStringList &rootEntries, const QStringList &srcEntries, qint64 maxFileSize = 1 << 20,
                  const std::function<void(ZuTestFileManager &)> &setUp = {});
    ~ZuTestBrowser();
    ZuTestBrowser(const ZuTestBrowser &) = delete;
    ZuTestBrowser &operator=(const ZuTestBrowser &) = delete;

    // The addresses of files under src/.
    QList<QUrl> sources(const QStringList &names) const;
    // A drag that enters target (the widget or a widget inside it) and drops the data there, as
    // the window system delivers it. Whether the drag was taken on entering.
    bool drop(QWidget *target, const QMimeData &data) const;

    QString root;
    QString src;
    ZuTestFileManager *manager = nullptr; // the widget's
    ZuTestPrompts *prompts = nullptr;     // the widget's
    std::unique_ptr<zufile_browser::ZuFileBrowserWidget> widget;
};

} // namespace zutest
