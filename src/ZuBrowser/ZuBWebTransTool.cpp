#include "ZuBWebTransTool.h"
#include "ZuBSettings.h"

#include "QtWebArgumentStr.h"
#include "ZuException.h"
#include "ZuLog.h"
#include "ZuWebService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

const char WordPath[] = "/public/2.0/bmt/translate";
const char CurrencyPath[] = "/CurrencyConvertor.asmx";
const char CurrencyMethod[] = "ConversionRate";

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

ZuBWebTransTool::Config ZuBWebTransTool::Config::fromSettings(const ZuBSettings &settings)
{
    Config config;
    config.wordBaseUrl = settings.wordServiceBaseUrl();
    config.wordKey = settings.wordServiceKey();
    config.currencyHost = settings.currencyHost();
    config.currencyPort = settings.currencyPort();
    config.currencyNamespace = settings.currencyNamespace();
    return config;
}

ZuBWebTransTool::ZuBWebTransTool()
    : ZuBWebTransTool(Config::fromSettings(ZuBSettings()))
{
}

ZuBWebTransTool::ZuBWebTransTool(const Config &config)
    : m_config(config)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &ZuBWebTransTool::_finishedReply);
}

ZuBWebTransTool::~ZuBWebTransTool() = default;

void ZuBWebTransTool::translete(const QString &srcWord, const QString &from, const QString &to)
{
    const QString address = m_config.wordBaseUrl + QLatin1String(WordPath) + QStringLiteral("?client_id=")
        + m_config.wordKey + QStringLiteral("&q=") + encoded(srcWord) + QStringLiteral("&from=") + encoded(from)
        + QStringLiteral("&to=") + encoded(to);
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setTransferTimeout(m_config.wordTimeoutMs);
    m_manager.get(request);
}

void ZuBWebTransTool::_finishedReply(QNetworkReply *pNetworkReply)
{
    QString result;
    if (pNetworkReply->error() == QNetworkReply::NoError) {
        const QJsonObject answer = QJsonDocument::fromJson(pNetworkReply->readAll()).object();
        if (answer.value(QStringLiteral("errorCode")).toVariant().toInt() == 0) {
            const QJsonArray items = answer.value(QStringLiteral("trans_result")).toArray();
            for (const QJsonValue &item : items) {
                if (!result.isEmpty())
                    result += QLatin1Char('\n');
                result += item.toObject().value(QStringLiteral("dst")).toString();
            }
        } else {
            result = QStringLiteral("error!");
        }
    } else {
        // The reply's address carries the key: only the kind of failure is logged.
        ZU_LOG(zulog::KindError, "word service failed: network error %d", int(pNetworkReply->error()));
    }
    emit transOver(result);
    pNetworkReply->deleteLater();
}

void ZuBWebTransTool::currency(const QString &srcAmount, const QString &from, const QString &to)
{
    ZuWebServiceAddress address;
    address.host = m_config.currencyHost;
    address.port = m_config.currencyPort;
    address.path = QLatin1String(CurrencyPath);
    address.nameSpace = m_config.currencyNamespace;
    ZuWebService service(address);
    service.SetTimeout(m_config.currencyTimeoutMs);

    const QList<QSharedPointer<IQtWebArgument>> arguments{
        QSharedPointer<IQtWebArgument>(new QtWebArgumentStr(QStringLiteral("FromCurrency"), from)),
        QSharedPointer<IQtWebArgument>(new QtWebArgumentStr(QStringLiteral("ToCurrency"), to))};
    double result = 0;
    try {
        const double rate = service.Call(QLatin1String(CurrencyMethod), arguments,
                                         [](const QtSoapType &value) { return value.toString().toDouble(); });
        result = srcAmount.toDouble() * rate;
    } catch (const ZuException &e) {
        ZU_LOG(zulog::KindError, "currency service failed: %s", e.message().toUtf8().constData());
        result = 0;
    }
    emit currencyOver(QString::number(result, 'g', 6));
}
