#pragma once

#include "zuexception_global.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Base of the exceptions thrown across the suite's libraries. Thrown by value, caught by
// reference. what() gives the message as UTF-8 text that lives as long as the exception.
class ZUEXCEPTION_EXPORT ZuException : public std::exception
{
public:
    explicit ZuException(const QString &message);
    ZuException(const ZuException &other);
    ZuException &operator=(const ZuException &other);
    ~ZuException() override;

    const char *what() const noexcept override;
    const QString &message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};
