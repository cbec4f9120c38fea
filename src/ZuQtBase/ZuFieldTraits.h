#pragma once

#include "ZuException.h"
#include "ZuJsString.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUuid>

#include <cmath>
#include <limits>
#include <type_traits>

// The text forms, equality and type code of every value type a field can hold.
template <typename T>
struct ZuFieldTraits;

namespace zufield_detail {

// Integer text is read exactly; other text is read as a floating number and cut toward zero.
// Text that is no number, or lies outside the 64-bit range, gives 0.
inline qint64 ParseInteger(const QString &text)
{
    bool ok = false;
    const qint64 exact = text.trimmed().toLongLong(&ok);
    if (ok)
        return exact;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double cut = std::trunc(value);
    if (cut < -9223372036854775808.0 || cut >= 9223372036854775808.0)
        return 0;
    return qint64(cut);
}

// A double-quoted script literal of text (see zuqtbase::jsStringLiteral).
inline QString QuoteScriptString(const QString &text)
{
    return QLatin1Char('"') + zuqtbase::jsStringLiteral(text) + QLatin1Char('"');
}

// The records' date-time text, "yyyy-MM-dd hh:mm:ss" of the value's own date and time. Written
// digit by digit: QDateTime::toString goes through the system locale for every value. Years
// outside 1 to 9999 and invalid values are left to Qt, which gives the same text there.
inline QString FormatDateTime(const QDateTime &v)
{
    const QDate date = v.date();
    const int year = date.year();
    if (!v.isValid() || year < 1 || year > 9999)
        return v.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QTime time = v.time();
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    auto digits = [&out](int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            out[i] = QChar(u'0' + value % 10);
        out += count;
    };
    auto mark = [&out](char16_t c) { *out++ = QChar(c); };
    digits(year, 4);
    mark(u'-');
    digits(date.month(), 2);
    mark(u'-');
    digits(date.day(), 2);
    mark(u' ');
    digits(time.hour(), 2);
    mark(u':');
    digits(time.minute(), 2);
    mark(u':');
    digits(time.second(), 2);
    return text;
}

// Reads the records' own date-time text, "yyyy-MM-dd hh:mm:ss" (or with "T" between date and
// time), into a local date-time, the value QDateTime::fromString gives it as ISO text, without
// Qt's general ISO parser. False for any other text (left to that parser).
inline bool ParseDateTime(const QString &text, QDateTime &v)
{
    if (text.size() != 19)
        return false;
    const QChar *c = text.constData();
    bool ok = true;
    auto number = [c, &ok](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t d = c[i].unicode();
            ok = ok && d >= u'0' && d <= u'9';
            value = value * 10 + (d - u'0');
        }
        return value;
    };
    auto is = [c](int at, char16_t mark) { return c[at].unicode() == mark; };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!ok || !is(4, u'-') || !is(7, u'-') || !(is(10, u' ') || is(10, u'T')) || !is(13, u':')
        || !is(16, u':') || !date.isValid() || !time.isValid())
        return false;
    v = QDateTime(date, time);
    return true;
}

[[noreturn]] inline void ThrowUndefinedType()
{
    throw ZuException(QStringLiteral("未定义类型"));
}

template <typename T, int Code>
struct IntegerTraits
{
    static QString ToString(T v) { return QString::number(v); }
    static QString ToQuoteString(T v) { return ToString(v); }
    static QString ToSoapString(T v) { return ToString(v); }
    // An enumeration is held in its base type's range (numeric_limits knows no enumeration).
    using Limits = std::numeric_limits<typename std::conditional_t<std::is_enum_v<T>,
                                                                   std::underlying_type<T>,
                                                                   std::common_type<T>>::type>;

    // A number the type cannot hold reads as 0, like text that is no number; it is never wrapped.
    static void FromString(const QString &text, T &v)
    {
        const qint64 parsed = ParseInteger(text);
        const bool fits = parsed >= qint64(Limits::min()) && parsed <= qint64(Limits::max());
        v = fits ? T(parsed) : T(0);
    }
    static bool IsEqual(T a, T b) { return a == b; }
    static int Type() { return Code; }
};

template <typename T, int Code>
struct FloatingTraits
{
    static QString ToString(T v) { return QString::number(double(v), 'g', 6); }
    // The shortest text that reads back as the same value of T.
    static QString ToExactString(T v)
    {
        if constexpr (std::is_same_v<T, double>) {
            return QString::number(v, 'g', QLocale::FloatingPointShortest);
        } else {
            QString text;
            for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
                text = QString::number(double(v), 'g', digits);
                if (T(text.toDouble()) == v)
                    break;
            }
            return text;
        }
    }
    static QString ToQuoteString(T v) { return ToString(v); }
    static QString ToSoapString(T v) { return ToString(v); }
    static void FromString(const QString &text, T &v) { v = T(text.toDouble()); }
    static bool IsEqual(T a, T b)
    {
        const double diff = double(a) - double(b);
        return diff > -0.00001 && diff < 0.00001;
    }
    static int Type() { return Code; }
};

} // namespace zufield_detail

template <> struct ZuFieldTraits<long> : zufield_detail::IntegerTraits<long, 0> {};
template <> struct ZuFieldTraits<int> : zufield_detail::IntegerTraits<int, 1> {};
template <> struct ZuFieldTraits<short> : zufield_detail::IntegerTraits<short, 7> {};
template <> struct ZuFieldTraits<double> : zufield_detail::FloatingTraits<double, 5> {};
template <> struct ZuFieldTraits<float> : zufield_detail::FloatingTraits<float, 6> {};

template <>
struct ZuFieldTraits<QString>
{
    static QString ToString(const QString &v) { return v; }
    static QString ToQuoteString(const QString &v) { return zufield_detail::QuoteScriptString(v); }
    static QString ToSoapString(const QString &v) { return v; }
    static void FromString(const QString &text, QString &v) { v = text; }
    static bool IsEqual(const QString &a, const QString &b) { return a == b; }
    static int Type() { return 2; }
};

template <>
struct ZuFieldTraits<QDateTime>
{
    static QString ToString(const QDateTime &v) { return zufield_detail::FormatDateTime(v); }
    static QString ToQuoteString(const QDateTime &v) { return ToString(v); }
    static QString ToSoapString(const QDateTime &v) { return v.toString(Qt::ISODate); }
    static void FromString(const QString &text, QDateTime &v)
    {
        if (!zufield_detail::ParseDateTime(text, v))
            v = QDateTime::fromString(text, Qt::ISODate);
    }
    static bool IsEqual(const QDateTime &a, const QDateTime &b) { return a == b; }
    static int Type() { return 3; }
};

template <>
struct ZuFieldTraits<QUuid>
{
    static QString ToString(const QUuid &v) { return v.toString(); }
    static QString ToQuoteString(const QUuid &v) { return ToString(v); }
    static QString ToSoapString(const QUuid &v)
    {
        const QString text = v.toString();
        return text.mid(1, text.size() - 2);
    }
    static void FromString(const QString &text, QUuid &v) { v = QUuid(text); }
    static bool IsEqual(const QUuid &a, const QUuid &b) { return a == b; }
    static int Type() { return 4; }
};

template <>
struct ZuFieldTraits<bool>
{
    static QString ToString(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
    static QString ToQuoteString(bool v) { return ToString(v); }
    static QString ToSoapString(bool v) { return ToString(v); }
    static void FromString(const QString &text, bool &v)
    {
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            v = true;
        else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            v = false;
        else
            v = text.toInt() != 0;
    }
    static bool IsEqual(bool a, bool b) { return a == b; }
    [[noreturn]] static int Type() { zufield_detail::ThrowUndefinedType(); }
};

template <>
struct ZuFieldTraits<QByteArray>
{
    static QString ToString(const QByteArray &v) { return QString::fromLatin1(v); }
    static QString ToQuoteString(const QByteArray &v) { return ToString(v); }
    static QString ToSoapString(const QByteArray &v) { return ToString(v); }
    static void FromString(const QString &text, QByteArray &v) { v = text.toLatin1(); }
    static bool IsEqual(const QByteArray &a, const QByteArray &b) { return a == b; }
    [[noreturn]] static int Type() { zufield_detail::ThrowUndefinedType(); }
};
