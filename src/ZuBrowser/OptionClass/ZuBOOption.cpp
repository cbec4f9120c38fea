#include "ZuBOOption.h"

#include "ZuBSecretBox.h"
#include "ZuFieldObjXml.h"
#include "ZuLog.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

namespace {

const QString &rootName()
{
    static const QString name = QStringLiteral("options");
    return name;
}

// Writes an options object as the user's file: the object's own XML, then the value of each
// secret variable replaced by its protected form. A variable that still stands for a protected
// text it could not be read from is written with that text as it was, so that its value comes
// back with its key. A secret that cannot be protected (no usable key) is never written in clear
// anew, and never empties what the file held: the text it was read from or last saved as (an
// older file's clear value stays as it was) is written again; only a secret that has none is
// written empty.
class ProtectedOptionsWriter : public ZuFieldsObject
{
public:
    explicit ProtectedOptionsWriter(const ZuBOOption &options)
        : m_options(options)
    {
    }

    void LoopFields(FieldsLooper &looper) const override { m_options.LoopFields(looper); }

    bool ToXml(QDomElement &element) const override
    {
        m_options.ToXml(element);
        const QSet<QString> secrets = m_options.secretVariableNames();
        const ZuBOVarSheet &sheet = m_options.varSheet();
        const ZuBSecretBox box;
        ZuBOVarSheet sealed;
        bool rewrite = false;
        const QStringList names = sheet.keys();
        for (const QString &name : names) {
            QString stored = sheet.value(name);
            if (stored.isEmpty() && sheet.isUnread(name)) {
                stored = sheet.unreadText(name);
                rewrite = true;
            } else if (!stored.isEmpty() && secrets.contains(name)) {
                if (box.protect(name, sheet.value(name), &stored)) {
                    m_protected.insert(name, stored);
                } else {
                    const QString before = sheet.storedText(name);
                    ZU_LOG(zulog::KindError, "no usable key in %s: the new value of secret variable %s is not saved; %s",
                           box.keyFile().toUtf8().constData(), name.toUtf8().constData(),
                           before.isEmpty() ? "it is saved empty" : "the value saved before is kept");
                    stored = before;
                    m_unsealed << name;
                }
                rewrite = true;
            }
            sealed.insert(name, stored);
        }
        if (!rewrite)
            return true;
        // The sheet writes itself again, with the protected values.
        const QDomElement written = element.firstChildElement(QStringLiteral("VarSheet"));
        QDomElement replacement = element.ownerDocument().createElement(written.tagName());
        sealed.ToXml(replacement);
        element.replaceChild(replacement, written);
        return true;
    }

    // What the last ToXml protected anew (name to text), and the secrets it could not protect.
    const QMap<QString, QString> &protectedTexts() const { return m_protected; }
    const QStringList &unsealed() const { return m_unsealed; }

private:
    const ZuBOOption &m_options;
    mutable QMap<QString, QString> m_protected;
    mutable QStringList m_unsealed;
};

} // namespace

ZuBOOption::ZuBOOption() = default;

ZuBOOption::~ZuBOOption() = default;

QString ZuBOOption::browserFilePath()
{
    return QDir::currentPath() + QStringLiteral("/browser.xml");
}

QString ZuBOOption::userFilePath()
{
    return QDir::currentPath() + QStringLiteral("/user.config");
}

QString ZuBOOption::editorFilePath()
{
    return QDir::currentPath() + QStringLiteral("/browser.xml.option");
}

void ZuBOOption::LoopFields(FieldsLooper &) const
{
}

void ZuBOOption::LoopObjects(ObjectLooper fn) const
{
    auto *self = const_cast<ZuBOOption *>(this);
    ZuFieldsObjectProxyT<ZuBOWeb> web(&self->m_web);
    if (!fn(QStringLiteral("Web"), web, ZuValueMemberCreator(&self->m_web)))
        return;
    ZuFieldsObjectProxyT<ZuBOVarSheet> vars(&self->m_varSheet);
    if (!fn(QStringLiteral("VarSheet"), vars, ZuValueMemberCreator(&self->m_varSheet)))
        return;
    ZuFieldsObjectProxyT<ZuBOUserInfo> info(&self->m_userInfo);
    if (!fn(QStringLiteral("UserInfo"), info, ZuValueMemberCreator(&self->m_userInfo)))
        return;
    ZuFieldsObjectProxyT<ZuBUserOption> user(&self->m_userOption);
    fn(QStringLiteral("UserOPtion"), user, ZuValueMemberCreator(&self->m_userOption));
}

void ZuBOOption::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_sheets.proxy();
    fn(QStringLiteral("Sheets"), proxy, ZuNewItemCreator<ZuBORegexSheet>());
}

bool ZuBOOption::FromXml(const QDomElement &element)
{
    const bool ok = ZuFieldsObject::FromXml(element);
    revealSecrets();
    return ok;
}

void ZuBOOption::revealSecrets()
{
    const ZuBSecretBox box;
    const QStringList names = m_varSheet.keys();
    for (const QString &name : names) {
        const QString stored = m_varSheet.value(name);
        if (!ZuBSecretBox::isProtected(stored)) {
            // A clear value (an older file's secret, or no secret at all) is what the file holds
            // for it: a save that cannot seal it keeps it as it was rather than emptying it.
            if (!stored.isEmpty())
                m_varSheet.keepStored(name, stored);
            continue;
        }
        QString value;
        if (!box.reveal(name, stored, &value)) {
            ZU_LOG(zulog::KindError, "secret variable %s cannot be read with the key in %s; it reads as empty",
                   name.toUtf8().constData(), box.keyFile().toUtf8().constData());
            // Kept as read, to be written back: the key may come back (a home mounted again).
            m_varSheet.keepUnread(name, stored);
            continue;
        }
        m_varSheet.insert(name, value);
        m_varSheet.keepStored(name, stored);
    }
}

bool ZuBOOption::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this, rootName());
}

bool ZuBOOption::saveToFile(const QString &path, QStringList *unsealed) const
{
    if (unsealed)
        unsealed->clear();
    // A new file is made readable by the user only before anything is written; the atomic save
    // keeps the permissions of the file it replaces.
    const bool existed = QFileInfo::exists(path);
    if (!existed) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const ProtectedOptionsWriter writer(*this);
    if (!ZuFieldObjXml::saveToXml(path, writer, rootName())) {
        if (!existed)
            QFile::remove(path);
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QMap<QString, QString> &written = writer.protectedTexts();
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        m_varSheet.keepStored(it.key(), it.value());
    if (unsealed)
        *unsealed = writer.unsealed();
    return true;
}

bool ZuBOOption::savePublishedFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, rootName());
}

void ZuBOOption::mergeUserData(const ZuBOOption &user)
{
    const QStringList names = user.varSheet().keys();
    for (const QString &name : names) {
        m_varSheet.setIfExists(name, user.varSheet().value(name));
        const QString stored = user.varSheet().storedText(name);
        if (user.varSheet().isUnread(name))
            m_varSheet.keepUnread(name, stored);
        else if (!stored.isEmpty())
            m_varSheet.keepStored(name, stored);
    }

    for (const ZuBOWebItem *item : user.web().items()) {
        if (!item->isUserCreat())
            continue;
        auto *copy = new ZuBOWebItem(*item);
        if (copy->isRoot())
            m_web.addRoot(copy);
        else
            m_web.addChild(copy, copy->parentID());
    }

    m_userOption.assignFrom(user.userOption());
}

bool ZuBOOption::mergeUserFile(const QString &path)
{
    ZuBOOption user;
    const bool ok = user.loadFromFile(path);
    mergeUserData(user);
    return ok;
}

QSet<QString> ZuBOOption::secretVariableNames() const
{
    QSet<QString> names;
    for (const ZuBORegexSheet *sheet : m_sheets.items()) {
        for (const ZuBOSheetItem *item : sheet->items()) {
            if (item->isEncryption() && !item->bindVarName().isEmpty())
                names.insert(item->bindVarName());
        }
    }
    return names;
}

ZuBORegexSheet *ZuBOOption::_findRegexSheet(const QString &url) const
{
    ZU_LOG(zulog::KindInfo, "1_findRegexSheet");
    ZuBORegexSheet *found = nullptr;
    for (ZuBORegexSheet *sheet : m_sheets.items()) {
        if (sheet->matches(url)) {
            found = sheet;
            break;
        }
    }
    ZU_LOG(zulog::KindInfo, "2_findRegexSheet");
    if (found)
        ZU_LOG(zulog::KindInfo, "3_findRegexSheet");
    return found;
}

void ZuBOOption::addRecentEntry(const QString &text)
{
    if (m_recentEntries.contains(text))
        return;
    if (m_recentEntries.size() >= MaxRecentEntries)
        m_recentEntries.removeAt(1);
    m_recentEntries.append(text);
}
