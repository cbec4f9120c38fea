/*
 * Supplies QML engines with network managers that answer each request with an error instead of
 * contacting a host. An engine calls create, the manager's createRequest logs the address, and the
 * RefusedReply it returns is already finished with its error set.
 */
#include "ZuBOfflineNetwork.h"

#include "ZuLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// A reply that has already failed; it reports its failure once its receiver is connected.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("network access is refused here"));
        setFinished(true);
        // The signals wait for the event loop because the caller can connect only after
        // createRequest has returned. Passing this as context cancels the call if the reply is
        // deleted first.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(QNetworkReply::ContentAccessDenied);
            emit finished();
        });
    }

    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class OfflineAccessManager : public QNetworkAccessManager
{
public:
    explicit OfflineAccessManager(QObject *parent)
        : QNetworkAccessManager(parent)
    {
    }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *) override
    {
        // User info and query are cut from the address so that credentials or form values in them
        // stay out of the log.
        ZU_LOG(zulog::KindInfo, "refused a network request to %s",
               request.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toUtf8().constData());
        return new RefusedReply(operation, request, this);
    }
};

} // namespace

ZuBOfflineNetwork &ZuBOfflineNetwork::instance()
{
    // Initialisation of a local static is thread-safe, so simultaneous first calls still get one
    // factory.
    static ZuBOfflineNetwork factory;
    return factory;
}

QNetworkAccessManager *ZuBOfflineNetwork::create(QObject *parent)
{
    return new OfflineAccessManager(parent);
}
