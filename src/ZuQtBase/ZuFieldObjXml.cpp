#include "ZuFieldObjXml.h"
#include "ZuFieldsObject.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Reads a whole file as an XML document; false when it cannot be opened or does not parse.
bool readDocument(const QString &fileName, QDomDocument &document)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return document.setContent(&file, false);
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
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'")));
    QDomElement root = document.createElement(rootName);
    document.appendChild(root);
    object.ToXml(root);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        document.save(stream, 4, QDomNode::EncodingFromTextStream);
        stream.flush();
        if (stream.status() != QTextStream::Ok) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}
