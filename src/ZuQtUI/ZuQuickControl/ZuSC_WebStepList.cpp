/*
 * Builds one section of a guide from steps that it owns and estimates the height the section
 * needs. addStep() fills a step completely before it joins the list, and the change signal can be
 * held back until a whole batch is in place.
 */
#include "ZuSC_WebStepList.h"

#include "ZuSC_SetAndNotify.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuSC_WebStepItem.h"

#include <QQmlEngine>

ZuSC_WebStepList::ZuSC_WebStepList()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebStepList::~ZuSC_WebStepList() = default;

void ZuSC_WebStepList::setTitle(const QString &title)
{
    ZuSC_SetAndNotify(this, m_title, title, &ZuSC_WebStepList::titleChanged);
}

void ZuSC_WebStepList::setWidth(int width)
{
    m_width = width;
}

ZuSC_WebStepItem *ZuSC_WebStepList::addStep(const QString &step, const QString &title,
                                            const QString &textBeforeUrls, const QString &detail,
                                            const QString &url, const QString &urlTitle, int width,
                                            bool notify)
{
    auto *item = new ZuSC_WebStepItem;
    item->setStep(step);
    item->setTitle(title);
    item->setTextBeforeUrls(textBeforeUrls);
    item->setDetail(detail);
    item->setUrl(url);
    item->setUrlTitle(urlTitle);
    item->setWidth(width);
    m_steps.append(item);
    // Both flags start as true and are only lowered here. One non-blank text among the three is
    // enough to keep the link line.
    if ((textBeforeUrls + url + urlTitle).trimmed().isEmpty())
        item->setUrlTitleTextExit(false);
    if (detail.trimmed().isEmpty())
        item->setDetailTextExit(false);
    // With notify false a caller can add many steps and then call notify_stepChanged() once.
    if (notify)
        emit stepListChanged();
    return item;
}

void ZuSC_WebStepList::clear()
{
    m_steps.releaseAll();
}

void ZuSC_WebStepList::notify_stepChanged()
{
    emit stepListChanged();
}

QList<QObject *> ZuSC_WebStepList::qml_getStepList() const
{
    return m_steps.objects();
}

int ZuSC_WebStepList::qml_getListHeigth() const
{
    int pictures = 0;
    for (ZuSC_WebStepItem *item : m_steps.items())
        pictures += item->qml_getImageCount();
    // Uses the section's width, not the width of each step: 3 steps with 2 pictures in all at
    // width 200 give 489 + 400 = 889.
    return 163 * m_steps.count() + m_width * pictures;
}

#endif
