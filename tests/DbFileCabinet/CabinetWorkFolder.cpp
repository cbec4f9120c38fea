/*
 * Builds the folder tree and databases a cabinet needs inside a temporary directory and makes that
 * directory current. The constructor works in steps that depend on each other and leaves at the
 * first failure with m_error set. The template is filled before it is copied, so both sides start
 * with the same folder keys, which FolderKey looks up by path. The servers must already be valid,
 * since their addresses are read first.
 */
#include "CabinetWorkFolder.h"

#include "CabinetSchema.h"
#include "CabinetTestFiles.h"
#include "CabinetTestServers.h"
#include "CatalogTreeItem.h"
#include "DataBaseLocalMdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace file_browser;

CabinetWorkFolder::CabinetWorkFolder(CabinetTestServers &servers, const QStringList &folders)
    : m_previous(QDir::currentPath())
    , m_template(m_dir.filePath(QStringLiteral("template.mdb")))
    , m_webService(servers.Service().Address())
    , m_fileServer(servers.FileServer().Address())
{
    if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path())) {
        m_error = QStringLiteral("no working folder");
        return;
    }
    // QFile::copy does not create directories, so ZuSystem has to exist before the scene is
    // copied.
    if (!QFile::link(servers.Certs().CertsPath(), FilePath(QStringLiteral("certs")))
        || !QDir().mkpath(FilePath(QStringLiteral("ZuSystem")))
        || !QFile::copy(SceneSource(), FilePath(QStringLiteral("ZuSystem/FileBrowser.qml")))) {
        m_error = QStringLiteral("cannot link the IceSSL files or copy the scene from ") + SceneSource();
        return;
    }
    if (!CabinetSchema::CreateDatabaseFile(m_template)) {
        m_error = QStringLiteral("cannot make the template database");
        return;
    }
    {
        // Closed before the copy: the file holds everything only once its last connection went.
        DataBaseLocalMdb db(m_template, QString(), QString());
        int sortIndex = 0;
        for (const QString &path : folders) {
            // For "Docs/Sub" the slash is at 4: the parent key is looked up under "Docs" and the
            // name is "Sub". For "Docs" it is -1, so the parent is null and mid(0) keeps the whole
            // name. A parent that was not listed earlier also yields a null key.
            const int slash = path.lastIndexOf(QLatin1Char('/'));
            const QUuid key = QUuid::createUuid();
            if (!db.InsertDBTree(CatalogTreeItem(key, slash < 0 ? QUuid() : m_folders.value(path.left(slash)),
                                                 path.mid(slash + 1), sortIndex++))) {
                m_error = QStringLiteral("cannot store the folder ") + path;
                return;
            }
            m_folders.insert(path, key);
        }
    }
    if (!QFile::copy(m_template, WriterDatabase()))
        m_error = QStringLiteral("cannot copy the template database");
}

CabinetWorkFolder::~CabinetWorkFolder()
{
    // Leaves the temporary directory before m_dir is destroyed and removes it; some platforms
    // refuse to delete the current directory.
    QDir::setCurrent(m_previous);
}

QString CabinetWorkFolder::SceneSource()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ZuSystem/FileBrowser.qml");
}

InitParam CabinetWorkFolder::Param(bool reader, qint64 maxFileSize) const
{
    InitParam param;
    param.userId = reader ? QStringLiteral("reader") : QStringLiteral("writer");
    param.moduleId = QStringLiteral("m");
    param.webService = m_webService;
    param.fileServer = m_fileServer;
    param.templateMdbPath = m_template;
    // Both sides get the writer's database here; only the user id and isReader differ between
    // them.
    param.mdbPath = WriterDatabase();
    param.isReader = reader;
    param.treeWidth = 200;
    param.iconSize = 120;
    param.maxFileSize = maxFileSize;
    return param;
}

QString CabinetWorkFolder::DiskFile(const QString &name, const QByteArray &content) const
{
    const QString path = FilePath(QStringLiteral("desktop/") + name);
    // The name may contain subfolders: "a/b.txt" needs desktop/a to exist before the file is
    // written.
    QDir().mkpath(QFileInfo(path).path());
    cabinettest::WriteFile(path, content);
    return path;
}

DBFile CabinetWorkFolder::StoreRecord(bool reader, const QString &folder, const QString &name,
                                      const QString &extension, int status, int minutesAgo) const
{
    // Size and MD5 are taken from the same bytes that are written below, so record and working
    // copy agree.
    const QByteArray content = name.toUtf8();
    DBFile file(QUuid::createUuid(), FolderKey(folder), name, extension,
                QDateTime::currentDateTime().addSecs(-60 * minutesAgo), content.size(), status,
                cabinettest::Md5Of(content), 0, 0);
    // The temporary database object is gone at the end of this statement, which closes its
    // connection before the file is used elsewhere.
    DataBaseLocalMdb(reader ? ReaderDatabase() : WriterDatabase(), QString(), QString()).InsertDBFile(file);
    const QString workingFolder = FilePath(reader ? QStringLiteral("downloadfiles") : QStringLiteral("uploadfiles"));
    QDir().mkpath(workingFolder);
    cabinettest::WriteFile(workingFolder + QLatin1Char('/') + file.GetDiskFileName(), content);
    return file;
}
