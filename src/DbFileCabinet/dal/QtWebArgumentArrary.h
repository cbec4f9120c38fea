#pragma once

#include "dbfilecabinet_global.h"
#include "IQtWebArgument.h"
#include "QtSoapContractStruct.h"

#include <QList>
#include <QStringList>
#include <QUuid>

namespace file_browser {

// The part of QtWebArgumentArrary that does not depend on the item type: a .NET serialization
// array named by the key, holding one "d4p1:<item name>" element per item, in list order.
class DBFILECABINET_EXPORT QtWebArgumentArraryBase : public IQtWebArgument
{
public:
    // The array's element, whose "d4p1" is the serialization arrays namespace.
    class DBFILECABINET_EXPORT QtSoapStructEx : public QtSoapContractStruct
    {
    public:
        explicit QtSoapStructEx(const QtSoapQName &name);
        ~QtSoapStructEx() override;
    };

    // The items' texts are copied: the request is built later, on its own thread.
    QtWebArgumentArraryBase(const QString &key, const QStringList &itemTexts, const QString &itemName);
    ~QtWebArgumentArraryBase() override;

    void AddToRequest(QtSoapMessage &request) const override;

    // "http://schemas.microsoft.com/2003/10/Serialization/Arrays"
    static QString ArraysNamespace();

private:
    QStringList m_itemTexts;
    QString m_itemName;
};

// A key in an array: its text without braces.
DBFILECABINET_EXPORT QString QtWebArrayItemText(const QUuid &key);

// An array argument over a list of T; each item is written by QtWebArrayItemText.
template <typename T>
class QtWebArgumentArrary : public QtWebArgumentArraryBase
{
public:
    QtWebArgumentArrary(const QString &key, const QList<T> &items, const QString &itemName)
        : QtWebArgumentArraryBase(key, Texts(items), itemName)
    {
    }

private:
    static QStringList Texts(const QList<T> &items)
    {
        QStringList texts;
        for (const T &item : items)
            texts.append(QtWebArrayItemText(item));
        return texts;
    }
};

} // namespace file_browser
