#include "ZuBSecretKeyState.h"

#include <cerrno>

ZuBSecretKeyState::ZuBSecretKeyState(Kind kind, const QString &keyFile)
    : m_kind(kind)
    , m_keyFile(keyFile)
{
}

ZuBSecretKeyState ZuBSecretKeyState::unreadable(const QString &keyFile, int error, const QString &denied)
{
    ZuBSecretKeyState state(Unreadable, keyFile);
    state.m_error = error;
    state.m_pathToFix = denied;
    return state;
}

ZuBSecretKeyState ZuBSecretKeyState::unwritable(const QString &keyFile, int error, const QString &folder)
{
    ZuBSecretKeyState state(Unwritable, keyFile);
    state.m_error = error;
    state.m_pathToFix = folder;
    return state;
}

ZuBSecretKeyState ZuBSecretKeyState::dangling(const QString &keyFile, const QString &target)
{
    ZuBSecretKeyState state(Dangling, keyFile);
    state.m_pathToFix = target;
    return state;
}

ZuBSecretKeyState ZuBSecretKeyState::opensNone(const QString &keyFile, int held)
{
    ZuBSecretKeyState state(held > 1 ? Foreign : Unconfirmed, keyFile);
    state.m_held = held;
    return state;
}

QString ZuBSecretKeyState::reason() const
{
    return m_error != 0 ? qt_error_string(m_error) : QString();
}

bool ZuBSecretKeyState::isPermissionDenied() const
{
    return (m_kind == Unreadable || m_kind == Unwritable) && (m_error == EACCES || m_error == EPERM);
}

QString ZuBSecretKeyState::pathToFix() const
{
    return m_pathToFix.isEmpty() ? m_keyFile : m_pathToFix;
}

QString ZuBSecretKeyState::logText() const
{
    switch (m_kind) {
    case Usable:
        return QStringLiteral("the key in %1 is usable").arg(m_keyFile);
    case Missing:
        return QStringLiteral("there is no key file %1, and the options hold secrets sealed with a key").arg(m_keyFile);
    case Unreadable:
        if (isPermissionDenied())
            return QStringLiteral("the key file %1 cannot be read: %2; the permissions of %3 deny it")
                .arg(m_keyFile, reason(), pathToFix());
        return QStringLiteral("the key file %1 cannot be read: %2").arg(m_keyFile, reason());
    case Damaged:
        return QStringLiteral("the key file %1 holds no key").arg(m_keyFile);
    case Foreign:
        return QStringLiteral("the key in %1 opens none of the %2 secrets the options hold sealed")
            .arg(m_keyFile)
            .arg(m_held);
    case Unconfirmed:
        return QStringLiteral("the key in %1 does not open the one secret the options hold sealed: either it is "
                              "another key or the sealed text was changed")
            .arg(m_keyFile);
    case Dangling:
        return QStringLiteral("the key file %1 is a link to %2, which does not exist; no key is made through it")
            .arg(m_keyFile, pathToFix());
    case Unwritable:
        return QStringLiteral("no key file can be made as %1: %2 (in %3)").arg(m_keyFile, reason(), pathToFix());
    }
    return QString();
}

QString ZuBSecretKeyState::userText() const
{
    switch (m_kind) {
    case Usable:
        return QString();
    case Missing:
        return QStringLiteral("密钥文件 %1 不存在，文件中的保密信息是用原来的密钥保存的").arg(m_keyFile);
    case Unreadable:
        if (isPermissionDenied()) {
            if (pathToFix() == m_keyFile)
                return QStringLiteral("无法读取密钥文件 %1：没有读取它的权限（%2）").arg(m_keyFile, reason());
            return QStringLiteral("无法读取密钥文件 %1：没有进入文件夹 %2 的权限（%3）").arg(m_keyFile, pathToFix(), reason());
        }
        return QStringLiteral("无法读取密钥文件 %1（%2）").arg(m_keyFile, reason());
    case Damaged:
        return QStringLiteral("密钥文件 %1 已损坏，里面不是可用的密钥").arg(m_keyFile);
    case Foreign:
        return QStringLiteral("用密钥文件 %1 中的密钥读不出文件中已保存的 %2 项保密信息中的任何一项，它不是保存它们时用的密钥")
            .arg(m_keyFile)
            .arg(m_held);
    case Unconfirmed:
        return QStringLiteral("用密钥文件 %1 中的密钥读不出文件中保存的唯一一项保密信息：可能这不是保存它时用的密钥，"
                              "也可能文件中保存的这一项已被改动，无法分辨是哪一种")
            .arg(m_keyFile);
    case Dangling:
        return QStringLiteral("密钥文件 %1 是一个链接，它指向的 %2 不存在").arg(m_keyFile, pathToFix());
    case Unwritable:
        return QStringLiteral("无法生成密钥文件 %1：无法写入文件夹 %2（%3）").arg(m_keyFile, pathToFix(), reason());
    }
    return QString();
}

QString ZuBSecretKeyState::advice(const QString &saveButton) const
{
    switch (m_kind) {
    case Usable:
        return QString();
    case Unreadable:
        if (isPermissionDenied())
            return QStringLiteral("请修改 %1 的权限，让当前用户可以%2，然后再点“%3”。")
                .arg(pathToFix(), pathToFix() == m_keyFile ? QStringLiteral("读取") : QStringLiteral("进入"), saveButton);
        return QStringLiteral("请检查 %1 能否正常读取，然后再点“%2”。").arg(pathToFix(), saveButton);
    case Unwritable:
        if (isPermissionDenied())
            return QStringLiteral("请修改文件夹 %1 的权限，让当前用户可以在其中写入，然后再点“%2”。").arg(pathToFix(), saveButton);
        return QStringLiteral("请检查文件夹 %1 能否写入（例如磁盘空间是否已满、是否只读），然后再点“%2”。")
            .arg(pathToFix(), saveButton);
    case Dangling:
        return QStringLiteral("如果原来的密钥文件就在 %1（例如在还没有接上的磁盘上），请让它重新可用，然后再点“%2”。\n"
                              "如果原来的密钥已经找不到，请先移走链接 %3，再点“%2”。")
            .arg(pathToFix(), saveButton, m_keyFile);
    case Unconfirmed:
        return QStringLiteral("如果密钥文件 %1 没有换过，那么是文件中保存的这一项已被改动，可以点“放弃原来的保密信息”："
                              "它将不再保留，刚才填写的信息改用现有的密钥保存。\n"
                              "如果换过，请把原来的密钥文件放回 %1 后再点“%2”。")
            .arg(m_keyFile, saveButton);
    case Missing:
    case Damaged:
    case Foreign:
        break;
    }
    const QString key = m_kind == Foreign ? QStringLiteral("现有的密钥") : QStringLiteral("新生成的密钥");
    QString text = QStringLiteral("请把原来的密钥文件放回 %1 后再点“%2”。\n"
                                  "如果原来的密钥已经找不到，可以点“放弃原来的保密信息”：文件中用原来的密钥保存的内容"
                                  "将不再保留，也无法再读出；刚才填写的信息改用%3保存。")
                       .arg(m_keyFile, saveButton, key);
    if (m_kind == Damaged)
        text += QStringLiteral("已损坏的密钥文件会改名留在原处。");
    return text;
}
