#pragma once

#include "FileServerAddress.h"
#include "IFileTransListener.h"
#include "ZuICommandUserExecute.h"
#include "ZuIConfigInitHelper.h"
#include "ZuIFileServerInitHelper.h"
#include "ZuIFileInfoHelper.h"
#include "ZuIFileTransferHelper.h"
#include "ZuIUpdateUserDefine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <memory>

// Fakes of the host's callbacks and small helpers shared by the deployer's tests.
namespace deployertest {

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An archive with these entries (name, content), names as given (also ones that leave the folder).
// Entries carry a fixed time, so the same entries always make the same bytes.
inline QByteArray MakeZip(const QList<QPair<QString, QByteArray>> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("z.zip"));
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            return QByteArray();
        const QDateTime entryTime(QDate(2020, 1, 2), QTime(3, 4, 6));
        for (const auto &entry : entries) {
            QuaZipFile file(&zip);
            QuaZipNewInfo info(entry.first);
            info.dateTime = entryTime;
            if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.second) != entry.second.size())
                return QByteArray();
            file.close();
        }
        zip.close();
    }
    return ReadFile(path);
}

// Hands a transfer one fixed server address (an Ice host and ports, or a base url).
class FixedServerAddress : public zudeployer::ZuIFileServerInitHelper
{
public:
    explicit FixedServerAddress(const zuft::FileServerAddress &address)
        : m_address(address)
    {
    }
    explicit FixedServerAddress(const QString &url)
        : m_address(url, 0, 0, 0)
    {
    }
    zuft::FileServerAddress GetServerAddress() const override { return m_address; }

private:
    zuft::FileServerAddress m_address;
};

// Makes folder the working directory for a scope.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString &folder)
        : m_old(QDir::currentPath())
    {
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

// Counts the failures it hears and gives up after giveUpAfter of them.
class FakeUserExecute : public zudeployer::ZuICommandUserExecute
{
public:
    explicit FakeUserExecute(int giveUpAfter = 1)
        : m_giveUpAfter(giveUpAfter)
    {
    }
    bool OnExecuteFailed(const QString &failure) const override
    {
        failures.append(failure);
        return failures.size() >= m_giveUpAfter;
    }

    mutable QStringList failures;

private:
    int m_giveUpAfter;
};

// Configuration files in one folder; OnBeforeLoad and OnAfterStore answer as told and count.
class FolderInitHelper : public zudeployer::ZuIConfigInitHelper
{
public:
    explicit FolderInitHelper(const QString &folder, bool beforeLoad = true, bool afterStore = true)
        : m_folder(folder), m_beforeLoad(beforeLoad), m_afterStore(afterStore)
    {
    }
    QString GetFilePath(const QString &name) const override
    {
        ++pathCalls;
        return m_folder + QLatin1Char('/') + name;
    }
    bool OnBeforeLoad(const QString &) const override
    {
        ++beforeLoadCalls;
        return m_beforeLoad;
    }
    bool OnAfterStore(const QString &) const override
    {
        ++afterStoreCalls;
        return m_afterStore;
    }

    mutable int pathCalls = 0;
    mutable int beforeLoadCalls = 0;
    mutable int afterStoreCalls = 0;

private:
    QString m_folder;
    bool m_beforeLoad;
    bool m_afterStore;
};

// The updater's naming: local folder + "/" + name, server name project + "/" + name.
class FolderTransferHelper : public zudeployer::ZuIFileTransferHelper
{
public:
    FolderTransferHelper(const QString &localFolder, const QString &project,
                         const zuft::FileServerAddress &defaultAddress = zuft::FileServerAddress())
        : m_local(localFolder), m_project(project), m_default(defaultAddress)
    {
    }
    QString GetLocalFilePath(const QString &name) const override
    {
        return name.isEmpty() ? m_local : m_local + QLatin1Char('/') + name;
    }
    QString GetServerFilePath(const QString &name) const override
    {
        return m_project.isEmpty() ? name : m_project + QLatin1Char('/') + name;
    }
    QString GetProjectName() const override { return m_project; }
    zuft::FileServerAddress GetDefaultServerAddress() const override { return m_default; }

private:
    QString m_local;
    QString m_project;
    zuft::FileServerAddress m_default;
};

class FolderInfoHelper : public zudeployer::ZuIFileInfoHelper
{
public:
    explicit FolderInfoHelper(const QString &folder)
        : m_folder(folder)
    {
    }
    QString GetLocalFilePath(const QString &name) const override
    {
        return name.isEmpty() ? m_folder : m_folder + QLatin1Char('/') + name;
    }

private:
    QString m_folder;
};

// The caller's listener: records every report, from any thread.
class CallerListener : public zuft::IFileTransListener
{
public:
    struct Report
    {
        QString path;
        qint64 total;
        qint64 done;
        bool finished;
        bool failed;
    };

    void OnFileTransfer(std::shared_ptr<zuft::File> file, std::int64_t total, std::int64_t done, bool finished,
                        bool failed) override
    {
        QMutexLocker locker(&m_mutex);
        m_reports.append({QString::fromStdString(file->path), total, done, finished, failed});
    }

    QList<Report> Reports() const
    {
        QMutexLocker locker(&m_mutex);
        return m_reports;
    }
    int Finished() const
    {
        int count = 0;
        for (const Report &report : Reports())
            count += report.finished ? 1 : 0;
        return count;
    }
    int Failed() const
    {
        int count = 0;
        for (const Report &report : Reports())
            count += report.failed ? 1 : 0;
        return count;
    }

private:
    mutable QMutex m_mutex;
    QList<Report> m_reports;
};

// Answers the update question as told and keeps the question.
class FakeUpdateUser : public zudeployer::ZuIUpdateUserDefine
{
public:
    FakeUpdateUser(const QString &project, bool answer)
        : m_project(project), m_answer(answer)
    {
    }
    bool AskUser(const QString &question) const override
    {
        questions.append(question);
        return m_answer;
    }
    QString GetProjectName() const override { return m_project; }

    mutable QStringList questions;

private:
    QString m_project;
    bool m_answer;
};

} // namespace deployertest
