#pragma once

#include "zubrowser_global.h"
#include "ZuBConfigItem.h"
#include "ZuBRecordList.h"

// The configuration index (root "Configs"): the files to fetch in order and the time-out of
// each download. Attribute: OutTime (ms); list "ConfigList". Read as the file says: a missing
// OutTime is 0, and names are not checked here.
class ZUBROWSER_EXPORT ZuBConfigAdmini : public ZuFieldsObject
{
public:
    ZuBConfigAdmini();
    ~ZuBConfigAdmini() override;
    ZuBConfigAdmini(const ZuBConfigAdmini &) = delete;
    ZuBConfigAdmini &operator=(const ZuBConfigAdmini &) = delete;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    // Appends the entries of the file; false when it cannot be opened or parsed, true also
    // without a "Configs" element.
    bool loadFromFile(const QString &path);

    int outTime() const { return m_outTime; }
    void setOutTime(int ms) { m_outTime = ms; }
    int configCount() const { return m_configs.count(); }
    ZuBConfigItem *configAt(int index) const { return m_configs.at(index); }
    ZuBConfigItem *appendConfig(ZuBConfigItem *item) { return m_configs.append(item); }
    const QList<ZuBConfigItem *> &configs() const { return m_configs.items(); }

private:
    int m_outTime = 0;
    ZuBRecordList<ZuBConfigItem> m_configs;
};
