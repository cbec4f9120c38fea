#pragma once

#include "zubrowser_global.h"
#include "ZuBRecordList.h"
#include "ZuBWebConfig.h"

// The configuration list (root "Configs"): the entries of the guide chooser in order; list
// "ConfigList".
class ZUBROWSER_EXPORT ZuBWebConfigList : public ZuFieldsObject
{
public:
    ZuBWebConfigList();
    ~ZuBWebConfigList() override;
    ZuBWebConfigList(const ZuBWebConfigList &) = delete;
    ZuBWebConfigList &operator=(const ZuBWebConfigList &) = delete;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    // Appends the entries of the file; false when it cannot be opened or parsed, true also
    // without a "Configs" element.
    bool loadFromFile(const QString &path);

    int configCount() const { return m_configs.count(); }
    ZuBWebConfig *configAt(int index) const { return m_configs.at(index); }
    ZuBWebConfig *appendConfig(ZuBWebConfig *config) { return m_configs.append(config); }
    const QList<ZuBWebConfig *> &configs() const { return m_configs.items(); }

private:
    ZuBRecordList<ZuBWebConfig> m_configs;
};
