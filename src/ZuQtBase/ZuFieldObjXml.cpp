#include "ZuFieldObjXml.h"
#include "ZuFieldsObject.h"
#include "ZuXmlAttributeOrder.h"
#include "ZuXmlItemSpool.h"
#include "ZuXmlPlainReader.h"
#include "ZuXmlWriter.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr int Indent = 4;

// Reads a whole file as an XML document; false when it cannot be opened or does not parse. A
// plain document (the records' own files) is read by ZuXmlPlainReader, any other by QDom: the
// document is the same either way.
bool readDocument(const QString &fileName, QDomDocument &document)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (ZuXmlPlainReader::read(data, document))
        return true;
    document = QDomDocument();
    return document.setContent(data, false);
}

// A document holding the "xml" declaration and an empty root element named rootName.
QDomElement newDocument(QDomDocument &document, const QString &rootName)
{
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version='1.0' encoding='UTF-8'")));
    QDomElement root = document.createElement(rootName);
    document.appendChild(root);
    return root;
}

// object's file text, the items of its lists written as each is made (ZuXmlItemSpool); false
// when the document cannot be written so.
bool writeSpooled(const ZuFieldsObject &object, const QString &rootName, QByteArray &text)
{
    QDomDocument document;
    QDomElement root = newDocument(document, rootName);
    // Both are the thread's current ones, changed through current() while the record writes
    // itself: not const.
    ZuXmlAttributeOrder order;
    ZuXmlItemSpool spool(document, Indent, order);
    object.ToXml(root);
    return ZuXmlWriter::write(text, document, Indent, &order, spool);
}

// object's file text from the whole document.
QByteArray writeWhole(const ZuFieldsObject &object, const QString &rootName)
{
    QDomDocument document;
    QDomElement root = newDocument(document, rootName);
    ZuXmlAttributeOrder order; // the thread's current one, noted into: not const
    object.ToXml(root);
    return ZuXmlWriter::write(document, Indent, &order);
}

} // namespace

bool ZuFieldObjXml::loadFromXml(const QString &fileName, ZuFieldsObject &object, const QString &rootName)
{
    QDomDocument document;
    if (!readDocument(fileName, document))
        return false;

    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (!element.isNull() && element.tagName() == rootName) {
            object.FromXml(element);
            break;
        }
    }
    return true;
}

bool ZuFieldObjXml::loadFromXml(const QString &fileName, ZuFieldsObject &object)
{
    QDomDocument document;
    if (!readDocument(fileName, document))
        return false;

    const QDomElement root = document.documentElement();
    if (!root.isNull())
        object.FromXml(root);
    return true;
}

bool ZuFieldObjXml::saveToXml(const QString &fileName, const ZuFieldsObject &object, const QString &rootName)
{
    QByteArray text;
    if (!writeSpooled(object, rootName, text))
        text = writeWhole(object, rootName);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // A failed flush would not fail commit: the file device's buffer is written out here, so
    // that a full disk (or a size limit) is seen.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
