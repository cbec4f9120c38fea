#pragma once

#include "zubrowser_global.h"
#include "ZuBStepItem.h"
#include "ZuBRecordList.h"

// One guide: its heading and its steps in display order. Attribute: Title; list "StepList".
class ZUBROWSER_EXPORT ZuBStepList : public ZuFieldsObject
{
public:
    ZuBStepList();
    explicit ZuBStepList(const QString &title);
    ~ZuBStepList() override;
    ZuBStepList(const ZuBStepList &) = delete;
    ZuBStepList &operator=(const ZuBStepList &) = delete;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    QString title() const { return m_title; }

    int stepCount() const { return m_steps.count(); }
    ZuBStepItem *stepAt(int index) const { return m_steps.at(index); }
    ZuBStepItem *appendStep(ZuBStepItem *step) { return m_steps.append(step); }
    const QList<ZuBStepItem *> &steps() const { return m_steps.items(); }

private:
    QString m_title;
    ZuBRecordList<ZuBStepItem> m_steps;
};
