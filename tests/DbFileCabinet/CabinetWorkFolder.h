#pragma once

#include "DBFile.h"
#include "InitParam.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

class CabinetTestServers;

// The working folder of a cabinet widget over the test's servers, made the current folder while
// the object lives: "certs" (a link to the servers' IceSSL files), the scene in
// "ZuSystem/FileBrowser.qml" (copied from beside the program), a template database holding the
// folders given as paths ("Docs", "Docs/Sub"; parents before children) and the writing side's
// database, a copy of it. The reading side makes its own database from the template.
class CabinetWorkFolder
{
public:
    CabinetWorkFolder(CabinetTestServers &servers, const QStringList &folders);
    ~CabinetWorkFolder();
    CabinetWorkFolder(const CabinetWorkFolder &) = delete;
    CabinetWorkFolder &operator=(const CabinetWorkFolder &) = delete;

    // False, with the reason in Error, when the folder could not be made.
    bool IsValid() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

    // Start parameters of the writing ("writer") or reading ("reader") side, module "m".
    file_browser::InitParam Param(bool reader, qint64 maxFileSize) const;
    QString WriterDatabase() const { return FilePath(QStringLiteral("writer.mdb")); }
    // Made by the reading side's manager.
    QString ReaderDatabase() const { return FilePath(QStringLiteral("downloadfiles/readerm.mdb")); }
    QUuid FolderKey(const QString &path) const { return m_folders.value(path); }

    // A disk file to add or drop, under "desktop" (made with its folders); its absolute path.
    QString DiskFile(const QString &name, const QByteArray &content) const;
    // A record of the folder stored in the database of a side (the reading side's must exist),
    // with its working copy (the name is its content); newer records come first in a folder.
    file_browser::DBFile StoreRecord(bool reader, const QString &folder, const QString &name, const QString &extension,
                                     int status, int minutesAgo) const;

    // Where the scene the widget loads is taken from.
    static QString SceneSource();

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_error;
    QString m_template;
    QMap<QString, QUuid> m_folders;
    zuft::WebServiceAddress m_webService;
    zuft::FileServerAddress m_fileServer;
};
