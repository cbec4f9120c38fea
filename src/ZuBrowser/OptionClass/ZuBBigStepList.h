#pragma once

#include "zubrowser_global.h"
#include "ZuBRecordList.h"
#include "ZuBStepList.h"

// The guides of one guide file (root "BigSteps"), in display order; list "BigStepList".
class ZUBROWSER_EXPORT ZuBBigStepList : public ZuFieldsObject
{
public:
    ZuBBigStepList();
    ~ZuBBigStepList() override;
    ZuBBigStepList(const ZuBBigStepList &) = delete;
    ZuBBigStepList &operator=(const ZuBBigStepList &) = delete;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    // Appends the guides of the file; false when it cannot be opened or parsed, true also without
    // a "BigSteps" element. Callers clear first.
    bool loadFromFile(const QString &path);
    // Deletes every guide with its steps and pictures.
    void clear() { m_guides.clear(); }

    int guideCount() const { return m_guides.count(); }
    ZuBStepList *guideAt(int index) const { return m_guides.at(index); }
    ZuBStepList *appendGuide(ZuBStepList *guide) { return m_guides.append(guide); }
    const QList<ZuBStepList *> &guides() const { return m_guides.items(); }

private:
    ZuBRecordList<ZuBStepList> m_guides;
};
