#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh working folder and a fresh home with its configuration folder for one test: the
// current folder, HOME and XDG_CONFIG_HOME point there while it lives and are restored after.
class ZuBTestFolder
{
public:
    ZuBTestFolder()
        : m_oldCurrent(QDir::currentPath())
        , m_oldHome(qgetenv("HOME"))
        , m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
        , m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        QDir(m_home.path()).mkpath(QStringLiteral("config"));
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", configFolder().toUtf8());
        QDir::setCurrent(m_work.path());
    }

    ~ZuBTestFolder()
    {
        QDir::setCurrent(m_oldCurrent);
        qputenv("HOME", m_oldHome);
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    ZuBTestFolder(const ZuBTestFolder &) = delete;
    ZuBTestFolder &operator=(const ZuBTestFolder &) = delete;

    bool isValid() const { return m_work.isValid() && m_home.isValid(); }
    QString work() const { return m_work.path(); }
    QString configFolder() const { return m_home.path() + QStringLiteral("/config"); }
    QString workFile(const QString &name) const { return m_work.path() + QLatin1Char('/') + name; }

    // A file of tests/ZuBrowser/fixtures in the source tree.
    static QString fixture(const QString &name)
    {
        return qEnvironmentVariable("ZU_TEST_SOURCE_DIR") + QStringLiteral("/tests/ZuBrowser/fixtures/") + name;
    }

    // Copies a fixture into the working folder under its own name.
    bool copyFixture(const QString &name) const { return QFile::copy(fixture(name), workFile(name)); }

    // The copies of the working folder's file name kept aside as unreadable, and the log line
    // that says so.
    QStringList keptAside(const QString &name) const
    {
        const QStringList names = QDir(work()).entryList({name + QStringLiteral(".unreadable-*")});
        QStringList paths;
        for (const QString &found : names)
            paths << workFile(found);
        return paths;
    }
    static QString keptAsideLine(const QString &path, const QString &aside)
    {
        return QStringLiteral("%1 could not be read; kept aside as %2 before writing over it").arg(path, aside);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
    }

private:
    QTemporaryDir m_work;
    QTemporaryDir m_home;
    QString m_oldCurrent;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    bool m_hadConfig;
};
