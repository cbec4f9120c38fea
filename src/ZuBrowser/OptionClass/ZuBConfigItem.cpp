/*
 * Holds one index entry and shows its two texts to a looper under their attribute names.
 */
#include "ZuBConfigItem.h"

ZuBConfigItem::ZuBConfigItem() = default;

ZuBConfigItem::ZuBConfigItem(const QString &configName, const QString &configUrl)
    : m_configName(configName)
    , m_configUrl(configUrl)
{
}

ZuBConfigItem::~ZuBConfigItem() = default;

void ZuBConfigItem::LoopFields(FieldsLooper &looper) const
{
    // ConfigUrl is visited only if the looper goes on after ConfigName.
    looper.Visit(QStringLiteral("ConfigName"), m_configName)
        && looper.Visit(QStringLiteral("ConfigUrl"), m_configUrl);
}
