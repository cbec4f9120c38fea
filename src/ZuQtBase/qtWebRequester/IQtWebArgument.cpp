/*
 * Stores the key under which derived arguments add themselves to a message.
 */
#include "IQtWebArgument.h"

IQtWebArgument::IQtWebArgument(const QString &key)
    : m_key(key)
{
}

IQtWebArgument::~IQtWebArgument() = default;

QString IQtWebArgument::GetKey() const
{
    return m_key;
}
