/*
 * Offers the panel's rows to loopers as one list, with no attributes of its own, and checks titles
 * for duplicates.
 */
#include "ZuBOUserInfo.h"

ZuBOUserInfo::ZuBOUserInfo() = default;

ZuBOUserInfo::~ZuBOUserInfo() = default;

void ZuBOUserInfo::LoopFields(FieldsLooper &) const
{
}

void ZuBOUserInfo::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_items.proxy();
    fn(QStringLiteral("UserInfoItemList"), proxy, ZuNewItemCreator<ZuBOUserInfoItem>());
}

bool ZuBOUserInfo::isItemTitleTaken(const QString &title, int exceptIndex) const
{
    for (int i = 0; i < m_items.count(); ++i) {
        // Pass -1 as exceptIndex to compare every row.
        if (i != exceptIndex && m_items.at(i)->itemTitle() == title)
            return true;
    }
    return false;
}
