#pragma once

#include "File.h"
#include "FileServerAddress.h"
#include "IFileSever.h"
#include "ZuFileTransfer.h"
#include "ZuTestCerts.h"
#include "ZuTestNginx.h"
#include "ZuTestSupport.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Small helpers shared by the transfer engine's tests.
namespace fttest {

inline QByteArray RandomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

inline QByteArray Sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

inline std::shared_ptr<zuft::File> MakeFile(const std::string &path, std::int64_t size = 0,
                                            const std::string &verify = std::string(),
                                            const std::string &key = std::string())
{
    return std::make_shared<zuft::File>(key, path, size, verify);
}

// Makes the IceSSL files in folder/certs and moves the working directory to folder, where Ice
// clients and servers look for them; the old working directory goes to oldCurrent.
inline bool EnterIceFolder(const QString &folder, QString *oldCurrent, QString *error)
{
    *oldCurrent = QDir::currentPath();
    return zutest::MakeTestCerts(folder + QStringLiteral("/certs"), error) && QDir::setCurrent(folder);
}

// A temporary folder for a transfer test: the working directory from Start to Stop (its "certs"
// holds the IceSSL files Ice clients and servers look for there), with a "web" folder served by
// a test nginx.
class IceAndWebFolder
{
public:
    ~IceAndWebFolder() { Stop(); }

    bool Start(QString *error)
    {
        if (!dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        QDir().mkpath(dir.filePath(QStringLiteral("web")));
        return EnterIceFolder(dir.path(), &_oldCurrent, error)
               && nginx.Start(dir.filePath(QStringLiteral("web")), QString(), error);
    }

    void Stop()
    {
        nginx.Stop();
        if (!_oldCurrent.isEmpty())
            QDir::setCurrent(_oldCurrent);
        _oldCurrent.clear();
    }

    QTemporaryDir dir;
    zutest::ZuTestNginx nginx;

private:
    QString _oldCurrent;
};

// An Ice file server on host (127.0.0.1 unless given) over a device that makeDevice makes (the
// server takes it over, see CreateServer), on three ports that were free a moment ago, showing
// the key pair pair ("certs/<pair>_pub.pem"; the suite's server pair unless given). Needs the
// IceSSL files in "certs" below the working directory.
inline std::unique_ptr<zuft::IFileSever> StartIceServer(const std::function<zuft::IIODevice *()> &makeDevice,
                                                        zuft::FileServerAddress *address,
                                                        long threadPoolMax = 4,
                                                        const QString &pair = QStringLiteral("s_rsa1024"),
                                                        const QString &host = QStringLiteral("127.0.0.1"))
{
    // Each try with a new device: a server that did not start has deleted its own.
    std::unique_ptr<zuft::IFileSever> server;
    zutest::StartOnFreePorts(3, [&](const QList<quint16> &ports) {
        *address = zuft::FileServerAddress(host, ports[0], ports[1], ports[2]);
        server.reset(zuft::ZuFileTransfer::CreateServer(host.toStdString(), address->tcpPort, address->udpPort,
                                                        address->sslPort, *makeDevice(), threadPoolMax,
                                                        pair.toStdString()));
        return bool(server);
    });
    return server;
}

} // namespace fttest
