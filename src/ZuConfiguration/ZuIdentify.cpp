/*
 * Text operations on dot-separated identifiers: prefix tests, joining, cutting and counting parts.
 * The text is stored as given, so leading dots and empty parts remain.
 */
#include "ZuIdentify.h"

#include "ZuException.h"

#include <QHash>

namespace zuconfiguration {

ZuIdentify::ZuIdentify(const QChar *text, int length)
    : m_text(text, length)
{
}

ZuIdentify::ZuIdentify(const QString &text)
    : m_text(text)
{
}

bool ZuIdentify::IsParent(const ZuIdentify &other) const
{
    return other.m_text.startsWith(m_text);
}

bool ZuIdentify::Contains(const ZuIdentify &other) const
{
    if (!other.m_text.startsWith(m_text))
        return false;
    // The size test comes first because at() needs a valid index. For ".COM1" and ".COM10.Temp"
    // the character at index 5 is "0", so the answer is false.
    return other.m_text.size() == m_text.size() || other.m_text.at(m_text.size()) == QLatin1Char('.');
}

ZuIdentify ZuIdentify::Last() const
{
    const int dot = m_text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? *this : ZuIdentify(m_text.mid(dot));
}

ZuIdentify ZuIdentify::Add(const ZuIdentify &child) const
{
    return ZuIdentify(m_text + QLatin1Char('.') + child.m_text);
}

ZuIdentify ZuIdentify::CutParent(const ZuIdentify &parent) const
{
    if (!parent.IsParent(*this)) {
        throw ZuException(QStringLiteral("不是父子关系ID1：%1，ID2：%2").arg(parent.m_text, m_text));
    }
    // ".COM1.Temp" cut by ".COM1" gives "Temp"; cut by itself it gives an empty identifier.
    return ZuIdentify(m_text.mid(parent.m_text.size() + 1));
}

int ZuIdentify::Count() const
{
    return m_text.count(QLatin1Char('.')) + 1;
}

uint qHash(const ZuIdentify &id, uint seed)
{
    return qHash(id.ToString(), seed);
}

} // namespace zuconfiguration
