#pragma once

#include "QtSmartPtr.h"
#include "QtSoapType.h"

#include <QList>

class QtSoapStructIterator;

// A SOAP item holding an ordered list of child items (a method element, a data contract, the
// envelope, its header and body). Copies share their children.
class ZUQTBASE_EXPORT QtSoapStruct : public QtSoapType
{
public:
    QtSoapStruct();
    explicit QtSoapStruct(const QtSoapQName &name);
    QtSoapStruct(const QtSoapStruct &other);
    QtSoapStruct &operator=(const QtSoapStruct &other);
    ~QtSoapStruct() override;

    // Drops all children.
    void clear() override;
    bool parse(QDomNode node) override;
    bool isValid() const override;
    int count() const override;
    // By name: the first child of that name in any namespace.
    const QtSoapType &operator[](const QString &name) const override;
    QtSoapType &operator[](const QString &name) override;
    // By qualified name: as at().
    const QtSoapType &operator[](const QtSoapQName &name) const override;
    QtSoapType &operator[](const QtSoapQName &name) override;
    // By position: the child there, or the empty item outside 0 .. count() - 1.
    const QtSoapType &operator[](int position) const override;
    QtSoapType &operator[](int position) override;
    QDomElement toDomElement(QDomDocument document) const override;

    // Appends the item, which the struct then holds. A null item is refused with a warning.
    void insert(QtSoapType *item);
    // The first child, in list order, whose name equals the key (QtSoapQName equality), or the
    // empty item.
    const QtSoapType &at(const QtSoapQName &key) const;
    QtSoapType &at(const QtSoapQName &key);

protected:
    // Writes the struct's own element, without children; derived structs that add attributes call
    // this and appendChildren.
    QDomElement createElement(QDomDocument document) const;
    void appendChildren(QDomDocument document, QDomElement &element) const;

private:
    friend class QtSoapStructIterator;

    QList<QtSmartPtr<QtSoapType>> m_items;
};
