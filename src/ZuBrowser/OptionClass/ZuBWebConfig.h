#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

// One entry of the guide chooser: its caption and the guide file it shows. Attributes: TitleName,
// ConfigName.
class ZUBROWSER_EXPORT ZuBWebConfig : public ZuFieldsObject
{
public:
    ZuBWebConfig();
    ZuBWebConfig(const QString &titleName, const QString &configName);
    ~ZuBWebConfig() override;
    ZuBWebConfig(const ZuBWebConfig &) = delete;
    ZuBWebConfig &operator=(const ZuBWebConfig &) = delete;

    void LoopFields(FieldsLooper &looper) const override;

    QString titleName() const { return m_titleName; }
    QString configName() const { return m_configName; }

private:
    QString m_titleName;
    QString m_configName;
};
