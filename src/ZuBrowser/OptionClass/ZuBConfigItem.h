#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

// One file the configuration index lists: its name (in the server folder and in the working
// folder) and the address of the server folder. Attributes: ConfigName, ConfigUrl.
class ZUBROWSER_EXPORT ZuBConfigItem : public ZuFieldsObject
{
public:
    ZuBConfigItem();
    ZuBConfigItem(const QString &configName, const QString &configUrl);
    ~ZuBConfigItem() override;
    ZuBConfigItem(const ZuBConfigItem &) = delete;
    ZuBConfigItem &operator=(const ZuBConfigItem &) = delete;

    void LoopFields(FieldsLooper &looper) const override;

    QString configName() const { return m_configName; }
    QString configUrl() const { return m_configUrl; }

private:
    QString m_configName;
    QString m_configUrl;
};
