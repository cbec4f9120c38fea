#include "ZuFieldObjXml.h"
#include "ZuFieldsObject.h"
#include "ZuXmlAttributeOrder.h"
#include "ZuXmlPlainReader.h"
#include "ZuXmlWriter.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace {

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
    {
        QDomDocument document;
        document.appendChild(document.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'")));
        QDomElement root = document.createElement(rootName);
        document.appendChild(root);
        const ZuXmlAttributeOrder order;
        object.ToXml(root);
        text = ZuXmlWriter::write(document, 4, &order);
    }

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
