#include "ZuBUnreadableFile.h"

#include "ZuLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

void ZuBUnreadableFile::noteRead(const QString &path, bool ok)
{
    m_path.clear();
    if (!ok && QFileInfo::exists(path)) {
        m_path = QFileInfo(path).absoluteFilePath();
        ZU_LOG(zulog::KindError, "%s cannot be read; it will be kept aside before it is written again",
               m_path.toUtf8().constData());
    }
}

bool ZuBUnreadableFile::keepAsideBeforeWrite(const QString &path)
{
    if (m_path.isEmpty() || QFileInfo(path).absoluteFilePath() != m_path)
        return true;
    if (!QFileInfo::exists(m_path)) {
        // Gone meanwhile: there is nothing left to lose.
        m_path.clear();
        return true;
    }
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".unreadable-") + stamp;
    for (int i = 2; QFileInfo::exists(target); ++i)
        target = m_path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(i);
    // A copy: the file stays where it is until the write replaces it.
    if (!QFile::copy(m_path, target)) {
        ZU_LOG(zulog::KindError, "%s cannot be read and cannot be kept aside as %s; it is not written over",
               m_path.toUtf8().constData(), target.toUtf8().constData());
        return false;
    }
    ZU_LOG(zulog::KindError, "%s could not be read; kept aside as %s before writing over it",
           m_path.toUtf8().constData(), target.toUtf8().constData());
    // What is in it cannot be told, secrets included: only the user may read the copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    m_keptAside = target;
    m_path.clear();
    return true;
}
