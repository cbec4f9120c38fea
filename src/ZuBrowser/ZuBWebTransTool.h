#pragma once

#include "zubrowser_global.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QNetworkReply;
class ZuBSettings;

// The word and currency tool behind the form panel's "webTool" control. Words are translated by
// an outside HTTP translation API, answered later with transOver; amounts are converted with the
// rate of an outside SOAP currency service, waited for and answered with currencyOver before
// currency returns.
//
// The word service's key travels in the request's query: request addresses are never logged.
// A word request that has not finished within the word time-out ends with an empty answer; a
// conversion that fails or is not answered within the currency time-out gives "0".
class ZUBROWSER_EXPORT ZuBWebTransTool : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 10000;

    struct Config
    {
        QString wordBaseUrl;
        QString wordKey;
        QString currencyHost;
        int currencyPort = 80;
        QString currencyNamespace;
        int wordTimeoutMs = DefaultTimeoutMs;
        int currencyTimeoutMs = DefaultTimeoutMs;

        static Config fromSettings(const ZuBSettings &settings);
    };

    // Takes its services from the browser's settings.
    ZuBWebTransTool();
    explicit ZuBWebTransTool(const Config &config);
    ~ZuBWebTransTool() override;

    const Config &config() const { return m_config; }
    // Later requests and conversions use config.
    void setConfig(const Config &config) { m_config = config; }

    // Sends one request and returns at once; any number may be under way.
    void translete(const QString &srcWord, const QString &from, const QString &to);
    // Converts the amount, waiting for the service (at most the currency time-out).
    void currency(const QString &srcAmount, const QString &from, const QString &to);

signals:
    void transOver(QString destWord);
    void currencyOver(QString destWord);

private slots:
    void _finishedReply(QNetworkReply *pNetworkReply);

private:
    Config m_config;
    QNetworkAccessManager m_manager;
};
