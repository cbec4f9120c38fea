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

// Writes an options object as the user's file: the object's own XML, then the variables again,
// each secret one in its protected form. A variable that still stands for a text it could not be
// read from is written with that text as it was, so that its value comes back with its key. A
// secret that cannot be protected (no usable key, or a key that opens none of the protected texts
// the file holds) is never written in clear anew, and never empties what the file held: the text
// it was read from or last saved as (an older file's clear value stays as it was) is written
// again; only a secret that has none is written empty. Variables the options do not declare are
// written as the file held them.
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
        ZuBSecretBox box;
        ZuBOVarSheet written;
        const QStringList names = sheet.keys();
        for (const QString &name : names) {
            const QString value = sheet.value(name);
            QString text = value;
            if (value.isEmpty() && sheet.isUnread(name)) {
                text = sheet.unreadText(name);
            } else if (!value.isEmpty() && secrets.contains(name)) {
                m_keyState = box.sealingState(sheet.protectedTexts());
                if (!m_keyState.isUsable() || !box.protect(name, value, &text)) {
                    const QString before = sheet.storedText(name);
                    ZU_LOG(zulog::KindError, "the new value of secret variable %s is not saved (%s): %s",
                           name.toUtf8().constData(),
                           before.isEmpty() ? "it is saved empty" : "the value saved before is kept",
                           m_keyState.logText().toUtf8().constData());
                    text = before;
                    m_unsealed << name;
                } else {
                    m_settled.insert(name, text);
                }
            } else {
                m_settled.insert(name, text);
            }
            written.insert(name, text);
        }
        const QMap<QString, QString> &undeclared = sheet.undeclared();
        for (auto it = undeclared.cbegin(); it != undeclared.cend(); ++it)
            written.insert(it.key(), it.value());
        // The sheet writes itself again, with the texts for the file.
        const QDomElement before = element.firstChildElement(QStringLiteral("VarSheet"));
        QDomElement replacement = element.ownerDocument().createElement(before.tagName());
        written.ToXml(replacement);
        element.replaceChild(replacement, before);
        return true;
    }

    // What the last ToXml wrote anew for variables (name to text), the secrets it could not
    // protect, and why.
    const QMap<QString, QString> &settled() const { return m_settled; }
    const QStringList &unsealed() const { return m_unsealed; }
    const ZuBSecretKeyState &keyState() const { return m_keyState; }

private:
    const ZuBOOption &m_options;
    mutable QMap<QString, QString> m_settled;
    mutable QStringList m_unsealed;
    mutable ZuBSecretKeyState m_keyState;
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
    ZuBSecretBox box;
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
            const ZuBSecretKeyState key = box.keyState();
            const QString why = key.isUsable() ? QStringLiteral("the key in %1 does not open it").arg(box.keyFile())
                                               : key.logText();
            ZU_LOG(zulog::KindError, "secret variable %s cannot be read (%s); it reads as empty",
                   name.toUtf8().constData(), why.toUtf8().constData());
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

bool ZuBOOption::saveToFile(const QString &path, QStringList *unsealed, ZuBSecretKeyState *keyState) const
{
    if (unsealed)
        unsealed->clear();
    if (keyState)
        *keyState = ZuBSecretKeyState();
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
    const QMap<QString, QString> &written = writer.settled();
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        m_varSheet.settle(it.key(), it.value());
    if (unsealed)
        *unsealed = writer.unsealed();
    if (keyState)
        *keyState = writer.keyState();
    return true;
}

bool ZuBOOption::savePublishedFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, rootName());
}

void ZuBOOption::mergeUserData(const ZuBOOption &user)
{
    const ZuBOVarSheet &theirs = user.varSheet();
    const QStringList names = theirs.keys();
    for (const QString &name : names) {
        const QString stored = theirs.storedText(name);
        if (!m_varSheet.contains(name)) {
            // Not taken over; kept as the file held it, for options that declare it again.
            m_varSheet.keepUndeclared(name, stored.isEmpty() ? theirs.value(name) : stored);
            continue;
        }
        m_varSheet.setIfExists(name, theirs.value(name));
        if (theirs.isUnread(name))
            m_varSheet.keepUnread(name, stored);
        else if (!stored.isEmpty())
            m_varSheet.keepStored(name, stored);
    }
    const QMap<QString, QString> &undeclared = theirs.undeclared();
    for (auto it = undeclared.cbegin(); it != undeclared.cend(); ++it)
        m_varSheet.keepUndeclared(it.key(), it.value());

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

bool ZuBOOption::giveUpProtectedSecrets(QString *keptAside, ZuBSecretKeyState *why)
{
    ZuBSecretBox box;
    ZuBSecretKeyState key = box.keyState();
    if (key.kind() == ZuBSecretKeyState::Damaged) {
        int error = 0;
        if (!box.keepKeyAside(keptAside, &error))
            key = ZuBSecretKeyState::unwritable(box.keyFile(), error, QFileInfo(box.keyFile()).absolutePath());
        else
            key = box.keyState();
    }
    // A missing key is made before anything is forgotten: when none can be, giving up would only
    // lose what the file holds.
    if (key.kind() == ZuBSecretKeyState::Missing)
        key = box.sealingState({});
    if (!key.isUsable()) {
        ZU_LOG(zulog::KindError, "the secrets sealed before are not given up: %s", key.logText().toUtf8().constData());
        if (why)
            *why = key;
        return false;
    }
    const int forgotten = m_varSheet.forgetProtectedTexts();
    ZU_LOG(zulog::KindError, "the user gave up %d secrets sealed before; the next save seals with the key in %s",
           forgotten, box.keyFile().toUtf8().constData());
    if (why)
        *why = key;
    return true;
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
    const QStringList variables = m_varSheet.keys();
    for (const QString &name : variables) {
        if (m_varSheet.wasSealed(name))
            names.insert(name);
    }
    return names;
}

bool ZuBOOption::isSecretVariable(const QString &name) const
{
    if (m_varSheet.wasSealed(name))
        return true;
    for (const ZuBORegexSheet *sheet : m_sheets.items()) {
        for (const ZuBOSheetItem *item : sheet->items()) {
            if (item->isEncryption() && item->bindVarName() == name)
                return true;
        }
    }
    return false;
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
