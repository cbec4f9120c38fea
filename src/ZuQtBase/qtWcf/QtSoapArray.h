#pragma once

#include "QtSmartPtr.h"
#include "QtSoapType.h"

#include <QHash>

class QtSoapArrayIterator;

// A SOAP array of up to five dimensions. Items are kept by linear (row-major) position and
// written in SOAP 1.1 encoding style with a position on every item; arrays are read from any
// element the type factory classifies as an array. Copies share their items.
class ZUQTBASE_EXPORT QtSoapArray : public QtSoapType
{
public:
    QtSoapArray();
    // -1 marks a missing dimension; the order is the number of sizes given before the first -1.
    QtSoapArray(const QtSoapQName &name, QtSoapType::Type itemType = Other, int size0 = -1,
                int size1 = -1, int size2 = -1, int size3 = -1, int size4 = -1);
    QtSoapArray(const QtSoapArray &other);
    QtSoapArray &operator=(const QtSoapArray &other);
    ~QtSoapArray() override;

    void clear() override;
    bool parse(QDomNode node) override;
    bool isValid() const override;
    int count() const override;
    const QtSoapType &operator[](int position) const override;
    QtSoapType &operator[](int position) override;
    using QtSoapType::operator[];
    QDomElement toDomElement(QDomDocument document) const override;

    // Appends to a one-dimensional array (after the last index). Refused with a warning for other
    // orders; a refused item stays the caller's.
    void append(QtSoapType *item);
    // Stores the item at a linear position, replacing any item there. The first item fixes the
    // item type; an item of another type is refused with a warning.
    void insert(int position, QtSoapType *item);
    // Positional forms; each needs the array's order to equal the number of positions. The two-
    // and three-position forms also check each position against its dimension.
    void insert(int pos0, int pos1, QtSoapType *item);
    void insert(int pos0, int pos1, int pos2, QtSoapType *item);
    void insert(int pos0, int pos1, int pos2, int pos3, QtSoapType *item);
    void insert(int pos0, int pos1, int pos2, int pos3, int pos4, QtSoapType *item);

    // The item at the position, or the empty item. No range check.
    const QtSoapType &at(int position) const;
    QtSoapType &at(int position);
    const QtSoapType &at(int pos0, int pos1) const;
    QtSoapType &at(int pos0, int pos1);
    const QtSoapType &at(int pos0, int pos1, int pos2) const;
    QtSoapType &at(int pos0, int pos1, int pos2);
    const QtSoapType &at(int pos0, int pos1, int pos2, int pos3) const;
    QtSoapType &at(int pos0, int pos1, int pos2, int pos3);
    const QtSoapType &at(int pos0, int pos1, int pos2, int pos3, int pos4) const;
    QtSoapType &at(int pos0, int pos1, int pos2, int pos3, int pos4);

protected:
    // "[size0,size1,...]" for the array's order; "[]" when size0 is -1.
    QString arraySizeString() const;
    // The item type text of the arrayType attribute.
    QString arrayTypeString() const;

private:
    friend class QtSoapArrayIterator;

    // The row-major linear position of one position per dimension.
    int linearPosition(const QList<int> &positions) const;
    // Splits a linear position into one position per dimension (order entries). A dimension of
    // size 0 or less counts as size 1.
    QList<int> splitPosition(int position) const;
    // Checks the order (and, when asked, the range) of a positional insert; warns when refused.
    bool acceptPositions(const QList<int> &positions, bool checkRange) const;
    QList<int> sortedPositions() const;
    // Reads an item's "position" value ("5", "[5]" or "[1,2]" with the given sizes); -1 when
    // it cannot be read.
    static int readPosition(const QString &text, const QList<int> &sizes);

    QHash<int, QtSmartPtr<QtSoapType>> m_items;
    int m_lastIndex = 0;
    QtSoapType::Type m_itemType = Other;
    int m_order = 1;
    int m_sizes[5] = {0, 0, 0, 0, 0};
};
