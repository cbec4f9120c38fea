#include "QtSoapStruct.h"
#include "QtSoapDom.h"
#include "QtSoapNamespaces.h"
#include "QtSoapTypeFactory.h"

QtSoapStruct::QtSoapStruct()
    : QtSoapType(QtSoapQName(), Struct)
{
}

QtSoapStruct::QtSoapStruct(const QtSoapQName &name)
    : QtSoapType(name, Struct)
{
}

QtSoapStruct::QtSoapStruct(const QtSoapStruct &other) = default;

QtSoapStruct &QtSoapStruct::operator=(const QtSoapStruct &other)
{
    QtSoapType::operator=(other);
    m_items = other.m_items;
    return *this;
}

QtSoapStruct::~QtSoapStruct() = default;

void QtSoapStruct::clear()
{
    m_items.clear();
}

bool QtSoapStruct::parse(QDomNode node)
{
    if (node.isNull() || !node.isElement())
        return false;
    const QDomElement element = node.toElement();

    // Dropping the old children keeps a second parse from adding to the first. A failure further
    // down leaves the children read so far in the list and the name unchanged.
    m_items.clear();
    int position = 0;
    // The position counts comments too, since the increment also runs after continue: for a
    // comment, an element and a text, the error names position 2.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling(), ++position) {
        if (child.isComment())
            continue;
        if (!child.isElement()) {
            setErrorString(QStringLiteral("In the struct element %1, the %2th child is not an element.")
                               .arg(qtsoapdom::TagName(element))
                               .arg(position));
            return false;
        }
        // The result is null when the child could not be read or lies too deep; this struct then
        // fails as well, and so does each struct around it.
        const QtSmartPtr<QtSoapType> item = QtSoapTypeFactory::instance().soapType(child);
        if (!item) {
            setErrorString(QStringLiteral("In the struct element %1, child #%2, %3, was not recognized as a SOAP type.")
                               .arg(qtsoapdom::TagName(element))
                               .arg(position)
                               .arg(qtsoapdom::TagName(child.toElement())));
            return false;
        }
        m_items.append(item);
    }

    setName(QtSoapQName(qtsoapdom::LocalName(element), element.namespaceURI()));
    return true;
}

bool QtSoapStruct::isValid() const
{
    return true;
}

int QtSoapStruct::count() const
{
    return m_items.count();
}

const QtSoapType &QtSoapStruct::operator[](const QString &name) const
{
    return at(QtSoapQName(name));
}

QtSoapType &QtSoapStruct::operator[](const QString &name)
{
    return at(QtSoapQName(name));
}

const QtSoapType &QtSoapStruct::operator[](const QtSoapQName &name) const
{
    return at(name);
}

QtSoapType &QtSoapStruct::operator[](const QtSoapQName &name)
{
    return at(name);
}

const QtSoapType &QtSoapStruct::operator[](int position) const
{
    // QList::at() needs a valid index, so the range is tested first: with 3 children, both -1 and
    // 3 give the empty item.
    if (position < 0 || position >= m_items.count())
        return emptyItem();
    return *m_items.at(position);
}

QtSoapType &QtSoapStruct::operator[](int position)
{
    if (position < 0 || position >= m_items.count())
        return emptyItem();
    return *m_items.at(position);
}

QDomElement QtSoapStruct::toDomElement(QDomDocument document) const
{
    QDomElement element = createElement(document);
    appendChildren(document, element);
    return element;
}

QDomElement QtSoapStruct::createElement(QDomDocument document) const
{
    // The name is tested before the URI and with regard to case, so a struct named "Body" becomes
    // s:Body whatever its URI, while "body" takes the ordinary path below.
    const QtSoapQName structName = name();
    // The envelope's header and body use the "s" declaration of the envelope element.
    if (structName.name() == QLatin1String("Body") || structName.name() == QLatin1String("Header"))
        return document.createElement(QStringLiteral("s:") + structName.name());
    if (structName.uri().isEmpty())
        return document.createElement(structName.name());
    const QString prefix = QtSoapNamespaces::instance().prefixFor(structName.uri());
    return document.createElementNS(structName.uri(),
        prefix.isEmpty() ? structName.name() : prefix + QLatin1Char(':') + structName.name());
}

void QtSoapStruct::appendChildren(QDomDocument document, QDomElement &element) const
{
    // The items need no null test: only parse() and insert() append to the list, and both turn
    // null away.
    for (const QtSmartPtr<QtSoapType> &item : m_items) {
        const QDomElement child = item->toDomElement(document);
        if (!child.isNull())
            element.appendChild(child);
    }
}

void QtSoapStruct::insert(QtSoapType *item)
{
    if (!item) {
        qWarning("QtSoapStruct::insert: a null item is not inserted");
        return;
    }
    // Names may repeat: at() then finds the earliest child, and the later ones are reached by
    // position or iterator.
    m_items.append(QtSmartPtr<QtSoapType>(item));
}

const QtSoapType &QtSoapStruct::at(const QtSoapQName &key) const
{
    for (const QtSmartPtr<QtSoapType> &item : m_items) {
        if (item->name() == key)
            return *item;
    }
    return emptyItem();
}

// A change made through the result reaches the child itself, and so also the copies of this struct
// that share it. After a miss it meets the empty item, which refuses it with a warning.
QtSoapType &QtSoapStruct::at(const QtSoapQName &key)
{
    for (const QtSmartPtr<QtSoapType> &item : m_items) {
        // The item must stay on the left, because operator== takes the right side as the key. With
        // children Id in "a" and Id in "b", the key Id alone finds the first and Id in "b" the
        // second.
        if (item->name() == key)
            return *item;
    }
    return emptyItem();
}
