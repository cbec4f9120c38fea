/*
 * Answers translation queries over HTTP with JSON built from two hashes, one per direction. A
 * request reaches handle() in the HTTP server's thread; it checks path and method and passes the
 * three query values to answer(), which picks the hash by language pair and looks q up line by
 * line. Both hashes are const and built before the server member, so answer() needs no lock.
 */
#include "ZuDemoWordService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

const char ZuDemoWordService::Path[] = "/public/2.0/bmt/translate";

namespace {

// When two texts share a translation, one of them survives here, and the hash's iteration order
// decides which.
QHash<QString, QString> reversed(const QHash<QString, QString> &entries)
{
    QHash<QString, QString> result;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        result.insert(entry.value(), entry.key());
    return result;
}

QByteArray failure(int code, const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("errorCode"), code}, {QStringLiteral("error_msg"), message}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

ZuDemoWordService::ZuDemoWordService(const QHash<QString, QString> &japaneseToChinese)
    : m_toChinese(japaneseToChinese)
    , m_toJapanese(reversed(japaneseToChinese))
    , m_server([this](const ZuDemoHttpServer::Request &request) { return handle(request); })
{
}

QByteArray ZuDemoWordService::answer(const QString &q, const QString &from, const QString &to) const
{
    const QHash<QString, QString> *dictionary = nullptr;
    QString source;
    if (to == QLatin1String("zh") && (from == QLatin1String("auto") || from == QLatin1String("jp"))) {
        dictionary = &m_toChinese;
        // The answer names the actual source language: "auto" to zh is reported as jp.
        source = QStringLiteral("jp");
    } else if (to == QLatin1String("jp") && (from == QLatin1String("auto") || from == QLatin1String("zh"))) {
        dictionary = &m_toJapanese;
        source = QStringLiteral("zh");
    } else {
        return failure(2, QStringLiteral("the demo translates only between jp and zh"));
    }
    QJsonArray results;
    // Empty lines are skipped, so an empty q succeeds with an empty "trans_result".
    const QStringList lines = q.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const auto found = dictionary->constFind(line);
        // One unknown line fails the whole query, and the results gathered for earlier lines are
        // dropped.
        if (found == dictionary->cend())
            return failure(1, QStringLiteral("not in the demo dictionary: ") + line);
        results.append(QJsonObject{{QStringLiteral("src"), line}, {QStringLiteral("dst"), found.value()}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("from"), source},
                                     {QStringLiteral("to"), to},
                                     {QStringLiteral("trans_result"), results}})
        .toJson(QJsonDocument::Compact);
}

ZuDemoHttpServer::Reply ZuDemoWordService::handle(const ZuDemoHttpServer::Request &request) const
{
    if (request.path() != Path)
        return ZuDemoHttpServer::text(404, "not found\n");
    if (request.method != "GET")
        return ZuDemoHttpServer::text(405, "GET only\n");
    // Failures from answer() also go out with status 200; the client tells them by "errorCode" in
    // the body.
    return ZuDemoHttpServer::Reply{
        200, "application/json; charset=utf-8",
        answer(request.query(QStringLiteral("q")), request.query(QStringLiteral("from")), request.query(QStringLiteral("to")))};
}
