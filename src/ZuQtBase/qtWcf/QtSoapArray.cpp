/*
 * Keeps the items of a SOAP array of one to five dimensions under a single linear position each,
 * and converts the array from and to DOM elements. Coordinates become that position on insertion
 * and look-up, with the last dimension varying fastest, and are split out of it again when the
 * array is written. The number of dimensions and their sizes are therefore shared by insertion,
 * look-up and writing: changing them while items are held would give the stored positions other
 * coordinates. Items are held through counted handles, and what is inserted belongs to the array
 * from then on.
 */
#include "QtSoapArray.h"
#include "QtSoapDom.h"
#include "QtSoapNamespaces.h"
#include "QtSoapTypeFactory.h"
#include "QtSoapUri.h"

#include <QDomElement>
#include <QStringList>

#include <algorithm>

namespace {

QString JoinPositions(const QList<int> &positions)
{
    QStringList texts;
    for (int p : positions)
        texts << QString::number(p);
    return texts.join(QLatin1Char(','));
}

// The sizes of an arrayType value such as "xsd:int[2,3]" (the last bracket group); empty when
// there are none.
QList<int> SizesOfArrayType(const QString &arrayType)
{
    // For "xsd:int[2,3]" the bracket is at 7 and the size is 12, so mid(8, 3) gives "2,3".
    // Searching from the end picks the outermost level of a nested type such as "string[3][2]".
    const int open = arrayType.lastIndexOf(QLatin1Char('['));
    if (open < 0 || !arrayType.endsWith(QLatin1Char(']')))
        return {};
    QList<int> sizes;
    const QStringList parts = arrayType.mid(open + 1, arrayType.size() - open - 2).split(QLatin1Char(','));
    for (const QString &part : parts) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        // One unusable part discards all the sizes, since a partial list would shift the
        // dimensions. Empty brackets end here too, because an empty part is not a number.
        if (!ok || size < 0)
            return {};
        sizes << size;
    }
    return sizes;
}

} // namespace

QtSoapArray::QtSoapArray()
    : QtSoapType(QtSoapQName(), Array)
{
}

QtSoapArray::QtSoapArray(const QtSoapQName &name, QtSoapType::Type itemType, int size0, int size1,
                         int size2, int size3, int size4)
    : QtSoapType(name, Array)
    , m_itemType(itemType)
    , m_sizes{size0, size1, size2, size3, size4}
{
    // The last size that is not -1 decides the number of dimensions: sizes 4, 3, -1, -1, -1 make a
    // two-dimensional array. size0 is not looked at, so an array has at least one dimension.
    m_order = size4 != -1 ? 5 : size3 != -1 ? 4 : size2 != -1 ? 3 : size1 != -1 ? 2 : 1;
}

// Copies the handles, not the items: both arrays then refer to the same item objects, and a change
// made to an item through one is seen through the other.
QtSoapArray::QtSoapArray(const QtSoapArray &other) = default;

QtSoapArray &QtSoapArray::operator=(const QtSoapArray &other)
{
    QtSoapType::operator=(other);
    m_items = other.m_items;
    m_lastIndex = other.m_lastIndex;
    m_itemType = other.m_itemType;
    m_order = other.m_order;
    std::copy(std::begin(other.m_sizes), std::end(other.m_sizes), std::begin(m_sizes));
    return *this;
}

QtSoapArray::~QtSoapArray() = default;

// Leaves the array without a dimension or an item type; the next insert at a single position makes
// it one-dimensional and takes the type from its item.
void QtSoapArray::clear()
{
    m_items.clear();
    m_lastIndex = 0;
    std::fill(std::begin(m_sizes), std::end(m_sizes), 0);
    m_itemType = Other;
    m_order = -1;
}

// Replaces the items by those of the node's child elements. The old items survive a node that is
// no element or has another type, but not a failure further on: then the items read so far stay
// and the name is not changed.
bool QtSoapArray::parse(QDomNode node)
{
    if (node.isNull() || !node.isElement())
        return false;
    const QDomElement element = node.toElement();
    QString typeAttribute;
    // An element without the attribute is accepted; only a type that names something else is
    // refused, and case does not matter.
    if (qtsoapdom::PlainAttribute(element, QStringLiteral("type"), &typeAttribute)
        && QtSoapQName::LocalPart(typeAttribute).toLower() != QLatin1String("array")) {
        setErrorString(QStringLiteral("The element %1 is not an array.").arg(qtsoapdom::TagName(element)));
        return false;
    }

    const QList<int> sizes = SizesOfArrayType(qtsoapdom::AttributeByLocalName(element, QStringLiteral("arrayType")));
    m_items.clear();
    int position = 0;
    int index = 0;
    // index counts every child, comments included, and serves the error messages only; position is
    // where the next item goes.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling(), ++index) {
        if (child.isComment())
            continue;
        if (!child.isElement()) {
            setErrorString(QStringLiteral("In the array element %1, the %2th child is not an element.")
                               .arg(qtsoapdom::TagName(element))
                               .arg(index));
            return false;
        }
        const QDomElement itemElement = child.toElement();
        const QtSmartPtr<QtSoapType> item = QtSoapTypeFactory::instance().soapType(child);
        if (!item) {
            setErrorString(QStringLiteral("In the array element %1, child #%2, %3, was not recognized as a SOAP type.")
                               .arg(qtsoapdom::TagName(element))
                               .arg(index)
                               .arg(qtsoapdom::TagName(itemElement)));
            return false;
        }
        // The plain attribute, or the prefixed one that the writer uses (s:position).
        const QString positionText = qtsoapdom::AttributeByLocalName(itemElement, QStringLiteral("position"));
        if (!positionText.isEmpty()) {
            // An unusable position text gives -1 and the item simply follows the one before it.
            // After an item at position 4, one without a position goes to 5.
            const int given = readPosition(positionText, sizes);
            if (given >= 0)
                position = given;
        }
        m_items.insert(position, item);
        ++position;
    }

    setName(QtSoapQName(qtsoapdom::LocalName(element), element.namespaceURI()));
    return true;
}

bool QtSoapArray::isValid() const
{
    return true;
}

int QtSoapArray::count() const
{
    return m_items.count();
}

const QtSoapType &QtSoapArray::operator[](int position) const
{
    return at(position);
}

QtSoapType &QtSoapArray::operator[](int position)
{
    return at(position);
}

// The document is a handle passed by value, so the elements are created in the caller's own
// document although the create calls are not const.
QDomElement QtSoapArray::toDomElement(QDomDocument document) const
{
    const QtSoapQName arrayName = name();
    QDomElement element;
    if (arrayName.uri().isEmpty()) {
        element = document.createElement(arrayName.name());
    } else {
        const QString prefix = QtSoapNamespaces::instance().prefixFor(arrayName.uri());
        element = document.createElementNS(arrayName.uri(),
            prefix.isEmpty() ? arrayName.name() : prefix + QLatin1Char(':') + arrayName.name());
    }
    // The registry holds a prefix only for the envelope; the two array attributes get their own.
    element.setAttribute(QStringLiteral("xmlns:xsd"), qtsoapuri::XmlSchema1999());
    element.setAttributeNS(qtsoapuri::XmlSchemaInstance1999(), QStringLiteral("xsi:type"), QStringLiteral("xsd:Array"));
    element.setAttributeNS(qtsoapuri::Encoding(), QStringLiteral("soapenc:arrayType"),
                           QStringLiteral("xsd:") + arrayTypeString());

    const QString positionName = QtSoapNamespaces::instance().prefixFor(qtsoapuri::Envelope()) + QStringLiteral(":position");
    // Ascending positions give the same output order each time. The position attribute keeps gaps
    // readable: in an array of sizes 2 and 3, linear position 5 is written as "[1,2]".
    for (int position : sortedPositions()) {
        QDomElement itemElement = m_items.value(position)->toDomElement(document);
        if (itemElement.isNull())
            continue;
        itemElement.setTagName(QStringLiteral("item"));
        itemElement.setAttributeNS(qtsoapuri::Envelope(), positionName,
                                   QLatin1Char('[') + JoinPositions(splitPosition(position)) + QLatin1Char(']'));
        element.appendChild(itemElement);
    }
    return element;
}

// Places the item after the highest position used so far. A refused item is not taken over and
// stays the caller's.
void QtSoapArray::append(QtSoapType *item)
{
    if (m_order != 1) {
        qWarning("Attempted to insert item at position (%i) in %i-dimensional QtSoapArray.", m_lastIndex, m_order);
        return;
    }
    if (!item) {
        qWarning("QtSoapArray::append: a null item is not inserted");
        return;
    }
    // The first item goes to 0 without moving m_lastIndex, so three appends fill 0, 1 and 2. After
    // an insert at 7 the next append goes to 8.
    if (m_items.isEmpty()) {
        m_items.insert(0, QtSmartPtr<QtSoapType>(item));
    } else {
        ++m_lastIndex;
        m_items.insert(m_lastIndex, QtSmartPtr<QtSoapType>(item));
    }
}

// The insert methods for several dimensions end here with their linear position. The first item
// settles a type that is still open, and later items must match it. A refused item stays the
// caller's.
void QtSoapArray::insert(int position, QtSoapType *item)
{
    if (!item) {
        qWarning("QtSoapArray::insert: a null item is not inserted");
        return;
    }
    if (m_itemType == Other)
        m_itemType = item->type();
    if (item->type() != m_itemType) {
        qWarning("%s", qPrintable(QStringLiteral("Attempted to insert item of type \"%1\" in QtSoapArray of type \"%2\".")
                                      .arg(item->typeName(), typeToName(m_itemType))));
        return;
    }
    if (m_order == -1)
        m_order = 1;
    // m_lastIndex only guides append, which works on one-dimensional arrays alone, so it is not
    // kept up for the others.
    if (m_order == 1 && position > m_lastIndex)
        m_lastIndex = position;
    m_items.insert(position, QtSmartPtr<QtSoapType>(item));
}

// The coordinates are checked before they are combined, because the linear position no longer
// shows which of them was out of range.
void QtSoapArray::insert(int pos0, int pos1, QtSoapType *item)
{
    const QList<int> positions{pos0, pos1};
    if (acceptPositions(positions, true))
        insert(linearPosition(positions), item);
}

void QtSoapArray::insert(int pos0, int pos1, int pos2, QtSoapType *item)
{
    const QList<int> positions{pos0, pos1, pos2};
    if (acceptPositions(positions, true))
        insert(linearPosition(positions), item);
}

void QtSoapArray::insert(int pos0, int pos1, int pos2, int pos3, QtSoapType *item)
{
    const QList<int> positions{pos0, pos1, pos2, pos3};
    if (acceptPositions(positions, false))
        insert(linearPosition(positions), item);
}

void QtSoapArray::insert(int pos0, int pos1, int pos2, int pos3, int pos4, QtSoapType *item)
{
    const QList<int> positions{pos0, pos1, pos2, pos3, pos4};
    if (acceptPositions(positions, false))
        insert(linearPosition(positions), item);
}

const QtSoapType &QtSoapArray::at(int position) const
{
    // constFind does not detach a container still shared with a copied array. The iterator leads
    // to a handle and the handle to the item, hence the double dereference; a position without an
    // item yields emptyItem().
    const auto it = m_items.constFind(position);
    return it == m_items.constEnd() ? emptyItem() : **it;
}

QtSoapType &QtSoapArray::at(int position)
{
    const auto it = m_items.constFind(position);
    return it == m_items.constEnd() ? emptyItem() : **it;
}

const QtSoapType &QtSoapArray::at(int pos0, int pos1) const
{
    return at(linearPosition({pos0, pos1}));
}

QtSoapType &QtSoapArray::at(int pos0, int pos1)
{
    return at(linearPosition({pos0, pos1}));
}

const QtSoapType &QtSoapArray::at(int pos0, int pos1, int pos2) const
{
    return at(linearPosition({pos0, pos1, pos2}));
}

QtSoapType &QtSoapArray::at(int pos0, int pos1, int pos2)
{
    return at(linearPosition({pos0, pos1, pos2}));
}

const QtSoapType &QtSoapArray::at(int pos0, int pos1, int pos2, int pos3) const
{
    return at(linearPosition({pos0, pos1, pos2, pos3}));
}

QtSoapType &QtSoapArray::at(int pos0, int pos1, int pos2, int pos3)
{
    return at(linearPosition({pos0, pos1, pos2, pos3}));
}

const QtSoapType &QtSoapArray::at(int pos0, int pos1, int pos2, int pos3, int pos4) const
{
    return at(linearPosition({pos0, pos1, pos2, pos3, pos4}));
}

QtSoapType &QtSoapArray::at(int pos0, int pos1, int pos2, int pos3, int pos4)
{
    return at(linearPosition({pos0, pos1, pos2, pos3, pos4}));
}

// Gives "[2,3]" for sizes 2 and 3, and "[]" when the first size is -1.
QString QtSoapArray::arraySizeString() const
{
    QString text = QStringLiteral("[");
    if (m_sizes[0] != -1) {
        text += QString::number(m_sizes[0]);
        for (int d = 1; d < m_order && d < 5; ++d)
            text += QLatin1Char(',') + QString::number(m_sizes[d]);
    }
    return text + QLatin1Char(']');
}

QString QtSoapArray::arrayTypeString() const
{
    // The size is left out for a simple item type; when this array is nested in another, the outer
    // call adds it.
    if (m_itemType != Array)
        return typeToName(m_itemType);
    // Without an item there is nothing to take the inner type from.
    if (m_items.isEmpty())
        return QStringLiteral("int");
    // The item at the lowest position stands for all of them. The reference outlives the temporary
    // handle because m_items still holds the item.
    const QtSoapType &first = *m_items.value(sortedPositions().first());
    // An array of arrays: the innermost item type, then the size text of each level from the
    // innermost outward (as in "string[3][2]").
    if (const auto *inner = dynamic_cast<const QtSoapArray *>(&first)) {
        if (!inner->m_items.isEmpty() || inner->m_itemType != Array) {
            QString innerText = inner->arrayTypeString();
            // An inner array that itself holds arrays has already put its own size into the text;
            // adding it again would double it.
            if (inner->m_itemType != Array)
                innerText += inner->arraySizeString();
            return innerText + arraySizeString();
        }
    }
    return first.typeName() + arraySizeString();
}

// Each step multiplies by the size of the next dimension: (1,0,2) in sizes 2, 3, 4 gives (1 * 3 +
// 0) * 4 + 2 = 14. The first size is not needed.
int QtSoapArray::linearPosition(const QList<int> &positions) const
{
    int linear = positions.value(0);
    for (int d = 1; d < positions.size(); ++d)
        linear = linear * m_sizes[d] + positions.at(d);
    return linear;
}

// The inverse of linearPosition, taking remainders from the last dimension forward: 14 in sizes 2,
// 3, 4 leaves 2, then 0, then 1, so (1,0,2).
QList<int> QtSoapArray::splitPosition(int position) const
{
    const int order = qBound(1, m_order, 5);
    QList<int> positions;
    for (int d = order - 1; d > 0; --d) {
        // A size of 0 or -1 counts as 1, which avoids a division by zero.
        const int size = m_sizes[d] > 0 ? m_sizes[d] : 1;
        positions.prepend(position % size);
        position /= size;
    }
    positions.prepend(position);
    return positions;
}

// Warns and returns false when the number of coordinates differs from the dimensions or, with
// checkRange, when one lies outside its size. Without the range check (0,5) in sizes 2 and 3 would
// land on 5, the place of (1,2).
bool QtSoapArray::acceptPositions(const QList<int> &positions, bool checkRange) const
{
    const int n = positions.size();
    if (m_order != n) {
        QStringList marks;
        for (int i = 0; i < n; ++i)
            marks << QString::number(positions.at(i));
        qWarning("Attempted to insert item at position (%s) in %i-dimensional QtSoapArray.",
                 qPrintable(marks.join(QStringLiteral(", "))), m_order);
        return false;
    }
    if (!checkRange)
        return true;
    for (int d = 0; d < n; ++d) {
        if (positions.at(d) < 0 || positions.at(d) >= m_sizes[d]) {
            QStringList given;
            QStringList ranges;
            for (int i = 0; i < n; ++i) {
                given << QString::number(positions.at(i));
                ranges << QStringLiteral("0..%1").arg(m_sizes[i] - 1);
            }
            qWarning("Attempted to insert item at position (%s) when range of QtSoapArray is (%s)",
                     qPrintable(given.join(QStringLiteral(", "))), qPrintable(ranges.join(QStringLiteral(", "))));
            return false;
        }
    }
    return true;
}

QList<int> QtSoapArray::sortedPositions() const
{
    QList<int> positions = m_items.keys();
    std::sort(positions.begin(), positions.end());
    return positions;
}

// Returns the linear position, or -1 for text that cannot be used. "[1,2]" with sizes 2 and 3
// gives 1 * 3 + 2 = 5; the brackets may be missing.
int QtSoapArray::readPosition(const QString &text, const QList<int> &sizes)
{
    QString inner = text.trimmed();
    if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']')))
        inner = inner.mid(1, inner.size() - 2);
    const QStringList parts = inner.split(QLatin1Char(','));
    // A single number is taken as the linear position whatever the sizes are. Several need one
    // size each, which also keeps sizes.at(d) below within the list.
    if (parts.size() > 1 && parts.size() != sizes.size())
        return -1;
    int linear = 0;
    for (int d = 0; d < parts.size(); ++d) {
        bool ok = false;
        const int p = parts.at(d).trimmed().toInt(&ok, 10);
        if (!ok || p < 0)
            return -1;
        linear = d == 0 ? p : linear * sizes.at(d) + p;
    }
    return linear;
}
