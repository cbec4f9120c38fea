#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QString>
#include <QUuid>

// What every row of the file views holds, folder or file: its name, path and extension, the
// owner's key of the row (item data) and file id, the "new" marker, the badge counts, a progress
// bar, the tool tip, and its picture for QML. The row classes ZuQuickTreeItem_File and
// ZuQuickTreeItem_CmdFile add their buttons. Rows are made without a QObject parent.
class ZUQTUI_EXPORT ZuQuickTreeItem_AFile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double progress READ getProgressBar NOTIFY ProgressChanged)
    Q_PROPERTY(bool hasProgress READ hasProgressBar NOTIFY ProgressChanged)
    Q_PROPERTY(int countNum READ getCountNum NOTIFY CountNumChanged)
    Q_PROPERTY(bool isWarning READ isWarning NOTIFY WarningChanged)

public:
    // These setters store and emit nothing.
    Q_INVOKABLE QString getFileName() const { return m_name; }
    void SetFileName(const QString &name) { m_name = name; }
    Q_INVOKABLE QString getFilePath() const { return m_path; }
    void SetFilePath(const QString &path) { m_path = path; }
    // Without the dot.
    Q_INVOKABLE QString getFileExt() const { return m_ext; }
    void SetFileExt(const QString &ext) { m_ext = ext; }
    Q_INVOKABLE QString getFileTips() const { return m_tips; }
    void SetFileTips(const QString &tips) { m_tips = tips; }
    Q_INVOKABLE QUuid getFileID() const { return m_fileId; }
    void SetFileID(const QUuid &id) { m_fileId = id; }
    // QML reads it as a number (qlonglong; QML has no "long").
    Q_INVOKABLE qlonglong getItemData() const { return m_itemData; }
    void SetItemData(long data) { m_itemData = data; }
    Q_INVOKABLE bool isDir() const { return m_isDir; }
    void SetIsDir(bool isDir) { m_isDir = isDir; }
    Q_INVOKABLE bool isCanDel() const { return m_canDel; }
    void SetCanDel(bool canDel) { m_canDel = canDel; }
    // The row's own badge number; the shown one (countNum) follows at the next Recount.
    int getFileCountNum() const { return m_fileCount; }
    void SetFileCountNum(int count) { m_fileCount = count; }
    int getCountNum() const { return m_countNum; }

    bool isWarning() const { return m_isWarning; }
    void SetWarning(bool warning);
    bool hasProgressBar() const { return m_hasProgress; }
    void SetHasProgressBar(bool hasProgress);
    double getProgressBar() const { return m_progress; }
    // From 0 to 1.
    void SetProgressBar(double progress);

    // "." and the extension; empty without an extension.
    Q_INVOKABLE QString getFileExtWidthDot() const;
    // The row's picture as a local file URL, worked out once: the folder picture for a folder, the
    // file itself when it is a picture, else the picture of its file type.
    Q_INVOKABLE QString getImagePath();

signals:
    void ProgressChanged();
    void CountNumChanged();
    void WarningChanged();

protected:
    ZuQuickTreeItem_AFile();

    // The shown badge number; emits CountNumChanged.
    void _SetCountNum(int count);

private:
    bool m_isWarning = false;
    int m_fileCount = 0;
    int m_countNum = 0;
    long m_itemData = 0;
    bool m_isDir = false;
    bool m_canDel = false;
    bool m_hasProgress = false;
    QUuid m_fileId;
    QString m_ext;
    QString m_tips;
    QString m_imagePath;
    QString m_name;
    QString m_path;
    double m_progress = 0;
};
