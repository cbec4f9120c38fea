#pragma once

#include "zuconfiguration_global.h"
#include "ZuFieldTraits.h"

#include <QMetaType>
#include <QString>

namespace zuconfiguration {

// The identifier of an element of a work site: a dot-separated path such as ".COM1.Temp" (the
// channel ".COM1" under the work site, whose identifier is empty, and its device's property
// "Temp"). A value type over one text; comparisons are case-sensitive.
class ZUCONFIGURATION_EXPORT ZuIdentify
{
public:
    ZuIdentify() = default;
    ZuIdentify(const QChar *text, int length);
    // Implicit: identifiers are handed around as texts everywhere.
    ZuIdentify(const QString &text);

    const QString &ToString() const { return m_text; }
    bool IsEmpty() const { return m_text.isEmpty(); }

    // True when other's text begins with this text: a plain text prefix, so "A.B" is a parent of
    // "A.BC", every identifier is its own parent and the empty one is everybody's.
    bool IsParent(const ZuIdentify &other) const;

    // True when other is this identifier or lies below it: other equals this text or begins
    // with this text followed by ".". This is the test used to route identifiers and to name
    // them relatively, so ".COM1" is not a parent of ".COM10.Temp".
    bool Contains(const ZuIdentify &other) const;

    // The text from the last "." on, the dot included (".C" for "A.B.C"); the whole text when
    // there is no dot.
    ZuIdentify Last() const;

    // This text, ".", the child's text.
    ZuIdentify Add(const ZuIdentify &child) const;

    // This text without parent's text and the one character behind it. Throws ZuException when
    // this text does not begin with parent's.
    ZuIdentify CutParent(const ZuIdentify &parent) const;

    // The number of parts between dots, empty parts counted ("" gives 1, "A..B" gives 3).
    int Count() const;

    bool operator==(const ZuIdentify &other) const { return m_text == other.m_text; }
    bool operator!=(const ZuIdentify &other) const { return m_text != other.m_text; }
    bool operator<(const ZuIdentify &other) const { return m_text < other.m_text; }

private:
    QString m_text;
};

ZUCONFIGURATION_EXPORT uint qHash(const ZuIdentify &id, uint seed = 0);

} // namespace zuconfiguration

Q_DECLARE_METATYPE(zuconfiguration::ZuIdentify)

// Identifiers are fields of their elements ("IOId", "Identify", ...): their text is the value.
template <>
struct ZuFieldTraits<zuconfiguration::ZuIdentify>
{
    using Id = zuconfiguration::ZuIdentify;
    static QString ToString(const Id &v) { return v.ToString(); }
    static QString ToQuoteString(const Id &v) { return ZuFieldTraits<QString>::ToQuoteString(v.ToString()); }
    static QString ToSoapString(const Id &v) { return v.ToString(); }
    static void FromString(const QString &text, Id &v) { v = Id(text); }
    static bool IsEqual(const Id &a, const Id &b) { return a == b; }
    [[noreturn]] static int Type() { zufield_detail::ThrowUndefinedType(); }
};
