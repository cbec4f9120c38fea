#include "ZuBSecretKeyState.h"

#include <QFileInfo>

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
    state.m_denied = denied;
    return state;
}

QString ZuBSecretKeyState::reason() const
{
    return m_error != 0 ? qt_error_string(m_error) : QString();
}

bool ZuBSecretKeyState::isPermissionDenied() const
{
    return m_kind == Unreadable && (m_error == EACCES || m_error == EPERM);
}

QString ZuBSecretKeyState::pathToFix() const
{
    return m_denied.isEmpty() ? m_keyFile : m_denied;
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
        return QStringLiteral("the key in %1 opens none of the secrets the options hold sealed").arg(m_keyFile);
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
        return QStringLiteral("用密钥文件 %1 中的密钥读不出文件中已保存的保密信息，它不是保存它们时用的密钥").arg(m_keyFile);
    }
    return QString();
}

QString ZuBSecretKeyState::advice() const
{
    switch (m_kind) {
    case Usable:
        return QString();
    case Unreadable:
        if (isPermissionDenied())
            return QStringLiteral("请修改 %1 的权限，让当前用户可以%2，然后再点“保存信息”。")
                .arg(pathToFix(), pathToFix() == m_keyFile ? QStringLiteral("读取") : QStringLiteral("进入"));
        return QStringLiteral("请检查 %1 能否正常读取，然后再点“保存信息”。").arg(pathToFix());
    case Missing:
    case Damaged:
    case Foreign:
        break;
    }
    const QString key = m_kind == Foreign ? QStringLiteral("现有的密钥") : QStringLiteral("新生成的密钥");
    QString text = QStringLiteral("请把原来的密钥文件放回 %1 后再点“保存信息”。\n"
                                  "如果原来的密钥已经找不到，可以点“放弃原来的保密信息”：文件中用原来的密钥保存的内容"
                                  "将不再保留，也无法再读出；刚才填写的信息改用%2保存。")
                       .arg(m_keyFile, key);
    if (m_kind == Damaged)
        text += QStringLiteral("已损坏的密钥文件会改名留在原处。");
    return text;
}
