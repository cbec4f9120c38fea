#include "ZuBStepList.h"

ZuBStepList::ZuBStepList() = default;

ZuBStepList::ZuBStepList(const QString &title)
    : m_title(title)
{
}

ZuBStepList::~ZuBStepList() = default;

void ZuBStepList::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("Title"), m_title);
}

void ZuBStepList::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_steps.proxy();
    fn(QStringLiteral("StepList"), proxy, ZuNewItemCreator<ZuBStepItem>());
}
