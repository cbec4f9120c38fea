/*
 * Reads one element's text into a QVariant and writes it back as an element with a single text
 * child. parse() takes a type code from the element's type attribute, converts the text by that
 * code and sets type and name last, so a rejected element leaves the earlier type, name and value
 * in place. The conversions toString(), toInt() and toBool() are left to QVariant, so an item
 * holding the text "12" still gives 12 as an int.
 */
#include "QtSoapSimpleType.h"
#include "QtSoapDom.h"
#include "QtSoapNamespaces.h"

#include <limits>

namespace {

// Relies on the enum order: a code added between Decimal and UnsignedByte is treated as an integer
// kind too.
bool IsIntegerKind(QtSoapType::Type type)
{
    return type >= QtSoapType::Decimal && type <= QtSoapType::UnsignedByte;
}

// The value of an integer kind. Wide kinds keep 64 bits; a decimal with a fraction keeps it.
// Text that is no number gives 0.
QVariant IntegerValue(QtSoapType::Type type, const QString &text)
{
    bool ok = false;
    // Needs its own branch because values above 9223372036854775807 do not fit the signed
    // conversion below.
    if (type == QtSoapType::UnsignedLong) {
        const qulonglong value = text.toULongLong(&ok, 10);
        return ok ? QVariant(value) : QVariant(0);
    }
    const qlonglong value = text.toLongLong(&ok, 10);
    if (ok) {
        // The size of the number, not the declared type, picks the stored type: a Long of "5" is
        // held as int, 3000000000 as qlonglong.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return QVariant(int(value));
        return QVariant(value);
    }
    // "12.5" fails the whole-number conversion above and becomes 12.5 here; the same text declared
    // as Int falls through to 0.
    if (type == QtSoapType::Decimal) {
        const double fraction = text.toDouble(&ok);
        if (ok)
            return QVariant(fraction);
    }
    return QVariant(0);
}

} // namespace

QtSoapSimpleType::QtSoapSimpleType() = default;

QtSoapSimpleType::QtSoapSimpleType(const QtSoapQName &name)
    : QtSoapType(name, Other)
{
}

QtSoapSimpleType::QtSoapSimpleType(const QtSoapQName &name, int value)
    : QtSoapType(name, Int)
    , m_value(value)
{
}

QtSoapSimpleType::QtSoapSimpleType(const QtSoapQName &name, bool value, int)
    : QtSoapType(name, Boolean)
    , m_value(value)
{
}

QtSoapSimpleType::QtSoapSimpleType(const QtSoapQName &name, const QString &value)
    : QtSoapType(name, String)
    , m_value(value)
{
}

QtSoapSimpleType::QtSoapSimpleType(const QtSoapSimpleType &other) = default;

QtSoapSimpleType &QtSoapSimpleType::operator=(const QtSoapSimpleType &other)
{
    // The base copies only its own fields, so a field added to this class needs its own line here.
    QtSoapType::operator=(other);
    m_dotnet = other.m_dotnet;
    m_value = other.m_value;
    return *this;
}

QtSoapSimpleType::~QtSoapSimpleType() = default;

void QtSoapSimpleType::clear()
{
    m_value = QVariant();
}

bool QtSoapSimpleType::parse(QDomNode node)
{
    if (node.isNull() || !node.isElement())
        return false;
    const QDomElement element = node.toElement();

    // An element without a type attribute is read as a string. An attribute of "xsd:Int" is cut to
    // "int"; a name that nameToType() does not know gives Other, whose text is kept as it is.
    QString typeName = QStringLiteral("string");
    QString typeAttribute;
    if (qtsoapdom::PlainAttribute(element, QStringLiteral("type"), &typeAttribute))
        typeName = QtSoapQName::LocalPart(typeAttribute).toLower();
    const Type code = nameToType(typeName);
    const QString text = element.text();

    if (code == Boolean) {
        // Text other than these four spellings leaves m_value untouched; in a fresh item it stays
        // invalid and toBool() gives false.
        const QString flag = text.trimmed().toLower();
        if (flag == QLatin1String("false") || flag == QLatin1String("0"))
            m_value = false;
        else if (flag == QLatin1String("true") || flag == QLatin1String("1"))
            m_value = true;
    } else if (code == Float) {
        m_value = text.toFloat();
    } else if (code == Double) {
        m_value = text.toDouble();
    } else if (IsIntegerKind(code)) {
        // Only the first character is tested: "abc" is an error, while "12abc" passes and is then
        // stored as 0, as is empty text.
        if (!text.isEmpty() && !text.at(0).isNumber() && !text.startsWith(QLatin1Char('-'))) {
            setErrorString(QStringLiteral("Type error at element \"%1\"").arg(qtsoapdom::TagName(element)));
            return false;
        }
        m_value = IntegerValue(code, text);
    } else {
        m_value = text;
    }

    setType(code);
    setName(QtSoapQName(qtsoapdom::LocalName(element), element.namespaceURI()));
    return true;
}

bool QtSoapSimpleType::isValid() const
{
    return true;
}

QVariant QtSoapSimpleType::value() const
{
    return m_value;
}

QDomElement QtSoapSimpleType::toDomElement(QDomDocument document) const
{
    const QtSoapQName itemName = name();
    QDomElement element;
    // In this branch the URI becomes the namespace of the attribute, not of the element, and the
    // prefix registry is not asked.
    if (m_dotnet) {
        element = document.createElement(itemName.name());
        if (!itemName.uri().isEmpty())
            element.setAttributeNS(itemName.uri(), QStringLiteral("s:mustUnderstand"), QStringLiteral("1"));
    } else if (itemName.uri().isEmpty()) {
        element = document.createElement(itemName.name());
    } else {
        // With prefix "m" registered for the URI, "Id" is written as m:Id; without a registered
        // prefix the element keeps its plain name but still belongs to the namespace.
        const QString prefix = QtSoapNamespaces::instance().prefixFor(itemName.uri());
        element = document.createElementNS(itemName.uri(),
            prefix.isEmpty() ? itemName.name() : prefix + QLatin1Char(':') + itemName.name());
    }
    element.appendChild(document.createTextNode(m_value.toString()));
    return element;
}

QString QtSoapSimpleType::toString() const
{
    return m_value.toString();
}

int QtSoapSimpleType::toInt() const
{
    return m_value.toInt();
}

bool QtSoapSimpleType::toBool() const
{
    return m_value.toBool();
}

void QtSoapSimpleType::setDotnetModel(bool dotnet)
{
    m_dotnet = dotnet;
}

bool QtSoapSimpleType::isDotnetModel() const
{
    return m_dotnet;
}
