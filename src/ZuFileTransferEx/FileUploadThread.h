#pragma once

#include "ThreadData.h"
#include "zufiletransferex_global.h"

namespace zuft {

// Uploads one file from the local device to an Ice file server.
class ZUFILETRANSFEREX_EXPORT FileUploadThread : public ThreadData
{
    Q_OBJECT

public:
    using ThreadData::ThreadData;

protected:
    void transferWith(IIODevice &client) override;
};

} // namespace zuft
