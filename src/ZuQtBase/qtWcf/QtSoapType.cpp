#include "QtSoapType.h"
#include "ZuNeverDestroyed.h"

#include <QtGlobal>

namespace {

// Indexed by type code, so the order must follow the enum: Boolean is 9, and entry 9 is "boolean".
const char *const g_typeNames[] = {
    "duration", "dateTime", "time", "date", "gYearMonth", "gYear", "gMonthDay", "gDay", "gMonth",
    "boolean", "base64Binary", "hexBinary", "float", "double", "anyURI", "QName", "NOTATION",
    "string", "normalizedString", "token", "language", "name", "NMToken", "NCName", "ID", "IDREF",
    "ENTITY", "decimal", "integer", "nonPositiveInteger", "negativeInteger", "long", "int", "short",
    "byte", "nonNegativeInteger", "unsignedLong", "positiveInteger", "unsignedInt", "unsignedShort",
    "unsignedByte", "array", "struct"};

// The codes are part of the interface (callers test for 42, a struct).
static_assert(QtSoapType::Struct == 42 && QtSoapType::Other == 43, "SOAP type codes moved");
// This proves only the number of names; two swapped entries would still compile.
static_assert(sizeof(g_typeNames) / sizeof(g_typeNames[0]) == QtSoapType::Other, "a type has no written name");

} // namespace

// The initial error text is what errorString() reports when a parse fails without setting a text
// of its own, as on a null node.
QtSoapType::QtSoapType()
    : m_type(Other)
    , m_errorString(QStringLiteral("Unknown error"))
{
}

QtSoapType::QtSoapType(const QtSoapQName &name, Type type)
    : m_type(type)
    , m_errorString(QStringLiteral("Unknown error"))
    , m_name(name)
{
}

QtSoapType::QtSoapType(ReadOnlyTag)
    : QtSoapType()
{
    // Set in the body because a delegating constructor cannot also initialise members.
    m_readOnly = true;
}

// The read-only flag is deliberately absent from the list: a copy of the empty item is an ordinary
// item that can be changed.
QtSoapType::QtSoapType(const QtSoapType &other)
    : m_type(other.m_type)
    , m_errorString(other.m_errorString)
    , m_id(other.m_id)
    , m_name(other.m_name)
    , m_href(other.m_href)
{
}

QtSoapType &QtSoapType::operator=(const QtSoapType &other)
{
    // Only the target is tested, so assigning from the empty item works and does not pass on its
    // read-only state. Self-assignment is caught first and gives no warning.
    if (this == &other || refuseChange("assign"))
        return *this;
    m_type = other.m_type;
    m_errorString = other.m_errorString;
    m_id = other.m_id;
    m_name = other.m_name;
    m_href = other.m_href;
    return *this;
}

QtSoapType::~QtSoapType() = default;

void QtSoapType::clear()
{
}

bool QtSoapType::parse(QDomNode)
{
    return false;
}

bool QtSoapType::isValid() const
{
    return false;
}

int QtSoapType::count() const
{
    return 0;
}

QVariant QtSoapType::value() const
{
    return QVariant();
}

const QtSoapType &QtSoapType::operator[](const QString &) const
{
    return emptyItem();
}

QtSoapType &QtSoapType::operator[](const QString &)
{
    return emptyItem();
}

const QtSoapType &QtSoapType::operator[](const QtSoapQName &) const
{
    return emptyItem();
}

QtSoapType &QtSoapType::operator[](const QtSoapQName &)
{
    return emptyItem();
}

const QtSoapType &QtSoapType::operator[](int) const
{
    return emptyItem();
}

QtSoapType &QtSoapType::operator[](int)
{
    return emptyItem();
}

QDomElement QtSoapType::toDomElement(QDomDocument) const
{
    return QDomElement();
}

QtSoapType::Type QtSoapType::type() const
{
    return m_type;
}

QString QtSoapType::id() const
{
    return m_id;
}

QString QtSoapType::href() const
{
    return m_href;
}

QString QtSoapType::typeName() const
{
    // Goes through the virtual type(), so a class overriding that also changes the name given
    // here.
    return typeToName(type());
}

QtSoapQName QtSoapType::name() const
{
    return m_name;
}

QString QtSoapType::toString() const
{
    return QString();
}

int QtSoapType::toInt() const
{
    return 0;
}

bool QtSoapType::toBool() const
{
    return false;
}

void QtSoapType::setName(const QtSoapQName &name)
{
    if (!refuseChange("rename"))
        m_name = name;
}

void QtSoapType::setId(const QString &id)
{
    if (!refuseChange("set the id of"))
        m_id = id;
}

void QtSoapType::setHref(const QString &href)
{
    if (!refuseChange("set the href of"))
        m_href = href;
}

QString QtSoapType::errorString() const
{
    return m_errorString;
}

QString QtSoapType::typeToName(Type type)
{
    // Other is 43, one past the last table index, so it must not reach the table.
    if (type < Duration || type > Struct)
        return QStringLiteral("other");
    return QString::fromLatin1(g_typeNames[type]);
}

QtSoapType::Type QtSoapType::nameToType(const QString &name)
{
    // Both sides are lowered because the table has mixed case: " DATETIME " is trimmed, matches
    // "dateTime" and gives code 1.
    const QString key = name.trimmed().toLower();
    for (int code = Duration; code <= UnsignedByte; ++code) {
        if (key == QString::fromLatin1(g_typeNames[code]).toLower())
            return Type(code);
    }
    return Other;
}

QtSoapType &QtSoapType::emptyItem()
{
    // Built once (thread-safe static initialisation), never changed and never destroyed, so that
    // request threads still running while the process exits can keep returning it.
    static ZuNeverDestroyed<QtSoapType> empty{ReadOnlyTag()};
    return empty.get();
}

void QtSoapType::setType(Type type)
{
    if (!refuseChange("retype"))
        m_type = type;
}

void QtSoapType::setErrorString(const QString &text)
{
    if (!refuseChange("set the error of"))
        m_errorString = text;
}

bool QtSoapType::isReadOnly() const
{
    return m_readOnly;
}

// The argument must read well before "the empty item", since it is put into the warning: "rename"
// gives "attempted to rename the empty item". The result is true when the caller must leave its
// fields alone.
bool QtSoapType::refuseChange(const char *what) const
{
    if (m_readOnly)
        qWarning("QtSoapType: attempted to %s the empty item returned by a failed lookup", what);
    return m_readOnly;
}
