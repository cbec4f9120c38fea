/*
 * Wraps one Ice communicator and one proxy, and turns Ice failures into texts for the log and the
 * user. Initialize has to succeed before words can be translated; without a proxy they come back
 * unchanged. A failing call passes through handleException, which records the failure and throws
 * it on, so a caller can catch it and then read lastFailure and lastReason. Aborting destroys the
 * communicator but leaves both handles in place.
 */
#include "ZuTransClient.h"
#include "Dispatcher.h"
#include "IceSslSetup.h"

#include "ZuLog.h"

#include <Ice/Initialize.h>
#include <Ice/LocalException.h>

#include <QDir>

#include <sstream>

namespace zubs {

ZuTransClient::ZuTransClient(const std::string &host, long tcpPort, long udpPort, long sslPort,
                             int timeout)
    : m_host(host)
    , m_tcpPort(tcpPort)
    , m_udpPort(udpPort)
    , m_sslPort(sslPort)
    , m_timeout(timeout)
{
}

ZuTransClient::~ZuTransClient()
{
    abort();
    m_proxy = nullptr;
    m_communicator = nullptr;
}

bool ZuTransClient::Initialize(const std::string &identity)
{
    // The communicator marks a finished start. If creating it threw, the next call tries again; if
    // only the proxy failed, later calls return false.
    if (m_communicator)
        return m_proxy;
    try {
        // Plugin and properties have to be in place before Ice::initialize, which reads them while
        // it creates the communicator.
        IceSslSetup::registerPlugin();
        Ice::PropertiesPtr properties = Ice::createProperties();
        properties->setProperty("Ice.Warn.Connections", "1");
        properties->setProperty("Ice.Trace.Network", "0");
        properties->setProperty("Ice.Trace.Protocol", "0");
        IceSslSetup::setProperties(properties, "c");

        Ice::InitializationData data;
        data.properties = properties;
        data.dispatcher = new Dispatcher(this);
        m_communicator = Ice::initialize(data);
        m_proxy = __createProxy(identity);
    } catch (const IceUtil::Exception &e) {
        m_lastFailure = describe(e) + QStringLiteral("（证书目录 %1）").arg(QDir::current().absoluteFilePath(
                                                                    QStringLiteral("certs")));
        m_lastReason = QStringLiteral("翻译客户端无法启动：%1").arg(reason(e));
        ZU_LOG(zulog::KindTrace, "ice客户端初始化异常%s", m_lastFailure.toUtf8().constData());
        return false;
    }
    return m_proxy;
}

QString ZuTransClient::serverAddress(const std::string &host, long tcpPort, long sslPort)
{
    return QStringLiteral("%1 (tcp %2, ssl %3)").arg(QString::fromStdString(host)).arg(tcpPort).arg(sslPort);
}

QString ZuTransClient::serverAddress() const
{
    return serverAddress(m_host, m_tcpPort, m_sslPort);
}

QString ZuTransClient::describe(const IceUtil::Exception &e)
{
    std::ostringstream printed;
    e.ice_print(printed);
    std::string text = printed.str();
    // Where in Ice it was raised says nothing to the reader.
    if (e.ice_file()) {
        // Ice prints "file:line: " in front; it is cut only when the text really starts with it.
        const std::string place = std::string(e.ice_file()) + ':' + std::to_string(e.ice_line()) + ": ";
        if (text.compare(0, place.size(), place) == 0)
            text.erase(0, place.size());
    }
    // Ice may print several lines; simplified() folds them into one for the log.
    QString described = QString::fromStdString(text).simplified();
    if (!described.startsWith(QString::fromStdString(e.ice_id())))
        described = QString::fromStdString(e.ice_id()) + QStringLiteral(": ") + described;
    return described;
}

// ConnectionRefusedException derives from ConnectFailedException, and ConnectTimeoutException from
// TimeoutException. Testing a base first would hide the more exact wording.
QString ZuTransClient::reason(const IceUtil::Exception &e)
{
    // Most derived kinds first.
    if (dynamic_cast<const Ice::ConnectionRefusedException *>(&e))
        return QStringLiteral("连接被拒绝");
    if (dynamic_cast<const Ice::ConnectTimeoutException *>(&e))
        return QStringLiteral("连接超时");
    if (dynamic_cast<const Ice::TimeoutException *>(&e))
        return QStringLiteral("超时");
    if (dynamic_cast<const Ice::DNSException *>(&e))
        return QStringLiteral("找不到该主机");
    if (dynamic_cast<const Ice::ConnectFailedException *>(&e))
        return QStringLiteral("无法连接");
    if (dynamic_cast<const Ice::ConnectionLostException *>(&e))
        return QStringLiteral("连接中断");
    if (dynamic_cast<const Ice::SecurityException *>(&e))
        return QStringLiteral("证书被拒绝");
    QString name = QString::fromStdString(e.ice_id());
    if (name.startsWith(QLatin1String("::")))
        name.remove(0, 2);
    return name;
}

zTranslaterPrx ZuTransClient::__createProxy(const std::string &identity)
{
    const std::string text = identity
        + ":tcp -h " + m_host + " -p " + std::to_string(m_tcpPort)
        + ":ssl -h " + m_host + " -p " + std::to_string(m_sslPort)
        + ":udp -h " + m_host + " -p " + std::to_string(m_udpPort);
    // TCP stands first in the string, but ice_preferSecure puts the SSL endpoint ahead of it. The
    // ice_ methods return a new proxy and leave the old one as it was, so each result has to be
    // kept.
    Ice::ObjectPrx proxy = m_communicator->stringToProxy(text)->ice_twoway()->ice_preferSecure(true);
    if (m_timeout != 0)
        proxy = proxy->ice_timeout(m_timeout)->ice_invocationTimeout(m_timeout);
    // An unchecked cast makes no remote call; a checked one would need the server to answer
    // already here.
    return zTranslaterPrx::uncheckedCast(proxy);
}

QStringList ZuTransClient::TranslateWords(QStringList words)
{
    QStringList translations;
    TranslateWords(words, translations);
    return translations;
}

bool ZuTransClient::TranslateWords(const QStringList &words, QStringList &translations)
{
    // Set first, so that each false return and each exception leaves the caller with the original
    // words.
    translations = words;
    if (!m_proxy)
        return false;

    zTransWordSeq request;
    request.reserve(words.size());
    for (const QString &word : words)
        request.push_back(new zTransWord(word.toStdString()));

    try {
        const zTransWordSeq reply = m_proxy->transWord(request);
        // Answers are matched to words by position alone, so 2 answers to 3 words cannot be
        // assigned and the reply is dropped.
        if (reply.size() != request.size()) {
            ZU_LOG(zulog::KindTrace, "trans_error_0");
            return false;
        }
        // Collected apart, so that a failure halfway through leaves no mix of words and answers in
        // translations.
        QStringList answers;
        answers.reserve(int(reply.size()));
        for (const zTransWordPtr &word : reply)
            answers.append(QString::fromStdString(word->text)); // a null element throws
        translations = answers;
        return true;
    } catch (const IceUtil::Exception &e) {
        // Does not return, which is why no return statement follows.
        handleException(e);
    }
}

void ZuTransClient::handleException(const IceUtil::Exception &e)
{
    m_lastFailure = describe(e);
    m_lastReason = reason(e);
    ZU_LOG(zulog::KindTrace, "翻译服务器%s调用失败：%s", serverAddress().toUtf8().constData(),
           m_lastFailure.toUtf8().constData());
    // Throws the exception's dynamic type; a plain "throw e" would slice it to IceUtil::Exception,
    // and handlers for the derived types would miss it.
    e.ice_throw();
    Q_UNREACHABLE();
}

void ZuTransClient::exception(const IceUtil::Exception &e)
{
    if (dynamic_cast<const Ice::CommunicatorDestroyedException *>(&e))
        return;
    handleException(e);
}

// The handles are not cleared, because another thread may be using them in a call. The destructor
// comes through here too, even after an earlier abort, so Ice's exceptions are swallowed.
void ZuTransClient::abort()
{
    if (!m_communicator)
        return;
    try {
        m_communicator->destroy();
    } catch (const IceUtil::Exception &) {
    }
}

} // namespace zubs
