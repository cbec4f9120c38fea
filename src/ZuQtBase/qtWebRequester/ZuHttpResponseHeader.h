#pragma once

#include "zuqtbase_global.h"
#include "ZuHttpHeaderFields.h"

#include <QByteArray>
#include <QString>

// The status line and header fields of one HTTP answer.
class ZUQTBASE_EXPORT ZuHttpResponseHeader
{
public:
    ZuHttpResponseHeader();

    // Reads a header block (status line and fields, without the empty line that ends it). False
    // when the status line is not "HTTP/x.y code [reason]".
    bool parse(const QByteArray &block);

    int statusCode() const;
    QString reasonPhrase() const;
    bool hasKey(const QString &key) const;
    // The field's value (the first one of that name, without regard to case), trimmed.
    QString value(const QString &key) const;

private:
    int m_statusCode = 0;
    QString m_reasonPhrase;
    ZuHttpHeaderFields m_fields;
};
