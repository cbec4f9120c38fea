/*
 * Maps a guide file onto a list of guides, naming the list and supplying a creator for new
 * entries.
 */
#include "ZuBBigStepList.h"

#include "ZuFieldObjXml.h"

ZuBBigStepList::ZuBBigStepList() = default;

ZuBBigStepList::~ZuBBigStepList() = default;

// The root has no fields of its own, so nothing is visited.
void ZuBBigStepList::LoopFields(FieldsLooper &) const
{
}

void ZuBBigStepList::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_guides.proxy();
    fn(QStringLiteral("BigStepList"), proxy, ZuNewItemCreator<ZuBStepList>());
}

bool ZuBBigStepList::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this, QStringLiteral("BigSteps"));
}
