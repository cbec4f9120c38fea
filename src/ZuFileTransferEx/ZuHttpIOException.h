#pragma once

#include "ZuIOException.h"
#include "zufiletransferex_global.h"

#include <QNetworkReply>

namespace zuft {

// Thrown by HttpFileDevice::Read when a request failed. The message is empty; the code says why:
// - Qt's code for transport failures and HTTP error statuses (ContentNotFoundError for a 404,
//   OperationCanceledError when the server stalled past the inactivity time-out, ...);
// - ProtocolFailure for an answer the device refuses: a redirect, a length missing from the HEAD,
//   a range that starts elsewhere or holds more or fewer bytes than asked, a whole body where a
//   part was asked, an answer framed loosely or past the bounds of its connection (see
//   HttpConnection: a CR inside a head, a content coding, a length that is no number, chunk data
//   beyond its size, lines, heads or interim answers without end);
// - ContentConflictError when the file changed on the server since the transfer learned its
//   length and validator.
class ZUFILETRANSFEREX_EXPORT ZuHttpIOException : public ZuIOException
{
public:
    explicit ZuHttpIOException(QNetworkReply::NetworkError error);
    ZuHttpIOException(const ZuHttpIOException &other);
    ZuHttpIOException &operator=(const ZuHttpIOException &other);
    ~ZuHttpIOException() override;

    QNetworkReply::NetworkError GetError() const;

private:
    QNetworkReply::NetworkError _error;
};

} // namespace zuft
