#pragma once

#include "zuqtbase_global.h"
#include "ZuHttpHeaderFields.h"

#include <QByteArray>
#include <QString>

// The request line and header fields of one HTTP request, in the order they were first set.
class ZUQTBASE_EXPORT ZuHttpRequestHeader
{
public:
    ZuHttpRequestHeader();

    void setRequest(const QString &method, const QString &path, int majorVersion = 1, int minorVersion = 1);
    // Sets a field; a key already present (without regard to case) keeps its place.
    void setValue(const QString &key, const QString &value);
    bool hasKey(const QString &key) const;
    QString value(const QString &key) const;
    void setContentType(const QString &type);
    void setContentLength(qint64 length);

    QString method() const;
    QString path() const;
    // False when the method, path or a field holds a line break (which would end the line and
    // let the rest act as another field) or text that UTF-8 cannot carry (an unpaired surrogate,
    // which would go out as "?").
    bool isSendable() const;
    // "METHOD path HTTP/x.y", one "key: value" line per field, then an empty line; UTF-8.
    QByteArray toByteArray() const;

private:
    QString m_method;
    QString m_path;
    int m_majorVersion = 1;
    int m_minorVersion = 1;
    ZuHttpHeaderFields m_fields;
};
