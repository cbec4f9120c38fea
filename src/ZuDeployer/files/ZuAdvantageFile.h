#pragma once

#include "ZuAFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// A highlight page of the new version (kind 2), shown in the order of its order number.
class ZUDEPLOYER_EXPORT ZuAdvantageFile : public ZuAFile
{
public:
    ZuAdvantageFile();
    ZuAdvantageFile(const QString &fileName, const QString &md5, long order);
    ZuAdvantageFile(const ZuAdvantageFile &other);
    ~ZuAdvantageFile() override;

    ZuIFile *Clone() const override;
    FileKind GetFileKind() const override;
    // The file is there and its md5 matches when one is given.
    bool OnDownloaded(const ZuIFileInfoHelper &helper) const override;

    // filename, fileversion, md5, FileKind, then order.
    void LoopFields(FieldsLooper &looper) const override;

    long GetOrderIndex() const;
    void SetOrderIndex(long order);

private:
    long m_order = 0;
};

} // namespace zudeployer
