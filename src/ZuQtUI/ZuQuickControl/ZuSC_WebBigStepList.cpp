/*
 * Owns the sections of a guide and hands them to QML as one list. Changes to the sections reach
 * QML only with the list signal, so a whole tree can be built and shown in one step.
 */
#include "ZuSC_WebBigStepList.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuSC_WebStepList.h"

ZuSC_WebBigStepList::ZuSC_WebBigStepList()
    : ZuSC_WebBigStepList(-1)
{
}

ZuSC_WebBigStepList::ZuSC_WebBigStepList(int key)
    : ZuASC_Object(key)
{
}

ZuSC_WebBigStepList::~ZuSC_WebBigStepList() = default;

QString ZuSC_WebBigStepList::getControlKind() const
{
    return QStringLiteral("zusc_webBigStepList");
}

ZuASC_Object *ZuSC_WebBigStepList::createNew(int key) const
{
    return new ZuSC_WebBigStepList(key);
}

ZuSC_WebStepList *ZuSC_WebBigStepList::addStepList(const QString &title, int width, bool notify)
{
    auto *list = m_lists.append(new ZuSC_WebStepList);
    list->setTitle(title);
    list->setWidth(width);
    if (notify)
        emit bigStepListChanged();
    return list;
}

void ZuSC_WebBigStepList::clear()
{
    // QML keeps its old list until notify_bigStepChanged(), while the sections are deleted once
    // the event loop runs; notify before returning there.
    m_lists.releaseAll();
}

void ZuSC_WebBigStepList::notify_bigStepChanged()
{
    emit bigStepListChanged();
}

QList<QObject *> ZuSC_WebBigStepList::qml_getBigStepList() const
{
    return m_lists.objects();
}

#endif
