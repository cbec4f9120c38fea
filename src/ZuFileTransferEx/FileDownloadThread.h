#pragma once

#include "ThreadData.h"
#include "zufiletransferex_global.h"

namespace zuft {

// Downloads one file from an Ice file server to the local device.
class ZUFILETRANSFEREX_EXPORT FileDownloadThread : public ThreadData
{
    Q_OBJECT

public:
    using ThreadData::ThreadData;

protected:
    void transferWith(IIODevice &client) override;
};

} // namespace zuft
