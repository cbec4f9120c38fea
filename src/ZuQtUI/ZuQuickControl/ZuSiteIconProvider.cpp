#include "ZuSiteIconProvider.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// One icon on its way: the answer of a network access manager of its own, made in the thread
// that asked, decoded when it is complete; finished() is always emitted, once.
class SiteIconResponse : public QQuickImageResponse
{
public:
    SiteIconResponse(const QUrl &address, const QSize &requestedSize)
        : m_requestedSize(requestedSize)
    {
        if (address.isEmpty()) {
            // The engine connects to finished() once this constructor's caller returns.
            QTimer::singleShot(0, this, &QQuickImageResponse::finished);
            return;
        }
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(ZuSiteIconProvider::TimeoutMs);
        QNetworkReply *reply = m_network.get(request);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > ZuSiteIconProvider::MaxBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            if (reply->error() == QNetworkReply::NoError)
                m_image.loadFromData(reply->read(ZuSiteIconProvider::MaxBytes));
            if (!m_image.isNull() && m_requestedSize.isValid())
                m_image = m_image.scaled(m_requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            emit finished();
        });
    }

    // Null without a picture: the engine then shows none, and says nothing.
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    QNetworkAccessManager m_network;
    const QSize m_requestedSize;
    QImage m_image;
};

} // namespace

QUrl ZuSiteIconProvider::iconAddress(const QString &host)
{
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setAuthority(host, QUrl::StrictMode);
    address.setPath(QStringLiteral("/favicon.ico"));
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return QUrl();
    return address;
}

QQuickImageResponse *ZuSiteIconProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new SiteIconResponse(iconAddress(id), requestedSize);
}
