/*
 * Holds the picture path of one page for QML; both constructors pin the object to C++ ownership,
 * so the QML garbage collector never deletes it.
 */
#include "PageInfo.h"

#include <QQmlEngine>

namespace zupage_shower {

PageInfo::PageInfo(const QString &path)
    : m_path(path)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

PageInfo::PageInfo(QObject *parent)
    : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void PageInfo::SetPath(const QString &path)
{
    m_path = path;
    emit onPathChanged();
}

} // namespace zupage_shower
