/*
 * Offers a caption and a file name to a field looper as two named texts; a false from the first
 * visit skips the second.
 */
#include "ZuBWebConfig.h"

ZuBWebConfig::ZuBWebConfig() = default;

ZuBWebConfig::ZuBWebConfig(const QString &titleName, const QString &configName)
    : m_titleName(titleName)
    , m_configName(configName)
{
}

ZuBWebConfig::~ZuBWebConfig() = default;

void ZuBWebConfig::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("TitleName"), m_titleName)
        && looper.Visit(QStringLiteral("ConfigName"), m_configName);
}
