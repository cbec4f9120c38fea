#pragma once

#include "dbfilecabinet_global.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace file_browser {

// The cabinet's database error, thrown by the remote database when a web call failed and caught
// by the file manager and the workers. The local database never throws it. (It lives in this
// folder because the outside exception library has a global ZuDBException.h.)
class DBFILECABINET_EXPORT ZuDBException : public std::exception
{
public:
    explicit ZuDBException(const QString &message);
    ZuDBException(const ZuDBException &other);
    ZuDBException &operator=(const ZuDBException &other);
    ~ZuDBException() override;

    // The message as UTF-8.
    const char *what() const noexcept override;
    const QString &message() const;

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace file_browser
