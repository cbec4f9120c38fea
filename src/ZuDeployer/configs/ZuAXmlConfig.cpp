/*
 * Stores the held record as one XML document and loads it back. For storing, ConfigDocument gives
 * ZuFieldObjXml the record's fields and then its sections; for loading, each child element goes
 * through ReadSection, which picks the registration function by tag name and fills a separate
 * ConfigData. m_data changes only after the last section succeeds. Both directions first take the
 * lock of the path.
 */
#include "ZuAXmlConfig.h"

#include "ZuDeployerFactories.h"
#include "ZuFieldObjXml.h"
#include "ZuICommand.h"
#include "ZuIFile.h"
#include "ZuIFileTransfer.h"
#include "ZuIStartup.h"
#include "ZuIUpdate.h"
#include "ZuKindXml.h"
#include "ZuLockList.h"
#include "ZuLog.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace zudeployer {

namespace {

const QString RootName = QStringLiteral("ConfigInfo");

// The library's locks on configuration paths, made when the library loads.
ZuLockList g_configPathLocks;

QString LockName(const QString &path)
{
    // A relative and an absolute spelling of one path must share a lock: with /srv as the current
    // folder, "config.xml" and "/srv/config.xml" both give "/srv/config.xml". The file need not
    // exist yet, and symbolic links are not resolved.
    return QFileInfo(path).absoluteFilePath();
}

// The whole document as one record for ZuFieldObjXml: the configuration's fields on the root,
// then its sections.
class ConfigDocument : public ZuFieldsObject
{
public:
    explicit ConfigDocument(const ConfigData &data)
        : m_data(data)
    {
    }

    void LoopFields(FieldsLooper &looper) const override { m_data.LoopFields(looper); }

    bool ToXml(QDomElement &root) const override
    {
        m_data.ToXml(root);
        // An unset mode is null and must not be dereferenced; it gets no element at all.
        if (m_data.startup)
            ZuAppendRecordElement(root, QStringLiteral("StartupMode"), *m_data.startup->ToFieldsObject());
        if (m_data.update)
            ZuAppendRecordElement(root, QStringLiteral("UpdateMode"), *m_data.update->ToFieldsObject());
        if (m_data.transfer)
            ZuAppendRecordElement(root, QStringLiteral("TransferMode"), *m_data.transfer->ToFieldsObject());
        AppendList(root, QStringLiteral("BeforeCommands"), QStringLiteral("cmd"), m_data.beforeCommands);
        AppendList(root, QStringLiteral("AfterCommands"), QStringLiteral("cmd"), m_data.afterCommands);
        AppendList(root, QStringLiteral("Files"), QStringLiteral("file"), m_data.files);
        return true;
    }

private:
    template <typename T>
    static void AppendList(QDomElement &root, const QString &name, const QString &itemName, const QList<T *> &items)
    {
        // The section is appended even when items is empty, so a configuration without files still
        // writes an empty "Files" element.
        QDomElement section = root.ownerDocument().createElement(name);
        root.appendChild(section);
        ZuAppendRecordElements(section, itemName, items);
    }

    const ConfigData &m_data;
};

// Reads section as one object of the kind it names, replacing the one held.
template <typename Kind, typename Interface>
bool ReadOne(const QDomElement &section, const QString &attribute,
             void (*registerFunction)(ZuFactory<Kind, Interface> &), Interface *&held)
{
    // The new object is made before the old one is deleted, so a kind that names no class leaves
    // held as it was. When a section occurs twice, the later one wins.
    Interface *object = ZuCreateFromElement<Kind, Interface>(section, attribute, registerFunction);
    if (!object)
        return false;
    delete held;
    held = object;
    return true;
}

} // namespace

ZuAXmlConfig::ZuAXmlConfig() = default;

ZuAXmlConfig::ZuAXmlConfig(const ZuAXmlConfig &other) = default;

ZuAXmlConfig::~ZuAXmlConfig() = default;

bool ZuAXmlConfig::StoreToFile(const QString &path) const
{
    ZuLockListLocker lock(g_configPathLocks, LockName(path), false);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (ZuFieldObjXml::saveToXml(path, ConfigDocument(m_data), RootName))
        return true;
    ZU_LOG(zulog::KindError, "the configuration %s cannot be written", qUtf8Printable(path));
    return false;
}

bool ZuAXmlConfig::LoadFromFile(const QString &path)
{
    ZuLockListLocker lock(g_configPathLocks, LockName(path), false);
    QFile file(path);
    // A file that cannot be opened gives false without a log line, unlike the failures below.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(&file, false, &error, &line)) {
        ZU_LOG(zulog::KindError, "the configuration %s is no XML (line %d: %s)", qUtf8Printable(path), line,
               qUtf8Printable(error));
        return false;
    }
    file.close();

    QDomElement root;
    // Passes over nodes before the root, such as the XML declaration or a comment, and stops at
    // the first element with exactly this name.
    for (QDomNode node = document.firstChild(); !node.isNull() && root.isNull(); node = node.nextSibling()) {
        if (node.isElement() && node.toElement().tagName() == RootName)
            root = node.toElement();
    }
    // Everything is read aside first and taken over only when all of it could be read.
    ConfigData read;
    // Without such a root the document's own children are tried as sections: a top element "Files"
    // is read as the file list, while one with an unknown name adds nothing and the load still
    // succeeds.
    const QDomNode sections = root.isNull() ? QDomNode(document) : QDomNode(root);
    for (QDomElement section = sections.firstChildElement(); !section.isNull();
         section = section.nextSiblingElement()) {
        if (!ReadSection(section, read)) {
            ZU_LOG(zulog::KindError, "the configuration %s is not loaded", qUtf8Printable(path));
            return false;
        }
    }
    // The fields go straight into m_data, so this must stay below the loop, where a failed section
    // has already returned.
    if (!root.isNull())
        m_data.FromXml(root);
    m_data.TakeContentOf(read);
    return true;
}

bool ZuAXmlConfig::ReadSection(const QDomElement &section, ConfigData &read)
{
    const QString name = section.tagName();
    if (name == QLatin1String("StartupMode"))
        return ReadOne(section, QStringLiteral("startupKind"), &g_RegisterStartups, read.startup);
    if (name == QLatin1String("UpdateMode"))
        return ReadOne(section, QStringLiteral("updateKind"), &g_RegisterUpdates, read.update);
    if (name == QLatin1String("TransferMode"))
        return ReadOne(section, QStringLiteral("transferKind"), &g_RegisterTransfers, read.transfer);
    if (name == QLatin1String("BeforeCommands"))
        return ZuReadChildElements(section, QStringLiteral("CommandKind"), &g_RegisterCommands, read.beforeCommands);
    if (name == QLatin1String("AfterCommands"))
        return ZuReadChildElements(section, QStringLiteral("CommandKind"), &g_RegisterCommands, read.afterCommands);
    if (name == QLatin1String("Files"))
        return ZuReadChildElements(section, QStringLiteral("FileKind"), &g_RegisterFiles, read.files);
    // An unknown section counts as read, so an additional element does not make the whole load
    // fail.
    return true;
}

} // namespace zudeployer
