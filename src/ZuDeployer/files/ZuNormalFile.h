#pragma once

#include "ZuAFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// A plain file of the install folder (kind 0).
class ZUDEPLOYER_EXPORT ZuNormalFile : public ZuAFile
{
public:
    ZuNormalFile();
    ZuNormalFile(const QString &fileName, const QString &md5);
    ZuNormalFile(const ZuNormalFile &other);
    ~ZuNormalFile() override;

    ZuIFile *Clone() const override;
    FileKind GetFileKind() const override;
    // The file is there and its md5 matches when one is given.
    bool OnDownloaded(const ZuIFileInfoHelper &helper) const override;
};

} // namespace zudeployer
