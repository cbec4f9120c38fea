#pragma once

#include "zubrowserbase_global.h"

#include <QByteArray>

class FTcpDealerContainer;

// What a command server does with the bytes of one connection. The server clones the dealer
// handed to it once per worker and once more per connection; each connection's clone lives in
// that connection's worker thread as long as the connection.
class ZUBROWSERBASE_EXPORT FTcpDealer
{
public:
    FTcpDealer();
    FTcpDealer(const FTcpDealer &other);
    FTcpDealer &operator=(const FTcpDealer &other);
    virtual ~FTcpDealer();

    // A new dealer of the same kind, owned by the caller.
    virtual FTcpDealer *Clone() const = 0;
    // Deals with what the connection has received (what the last call returned plus the new
    // bytes) and returns what is to be kept for the next call.
    virtual QByteArray DealBuffer(const QByteArray &buffer) = 0;

    // Whether the last DealBuffer took at least one frame, valid or not, off the buffer: that is
    // what keeps a connection from counting as idle. By default any bytes taken off count (the
    // buffer shrank from sizeBefore to sizeAfter); a dealer that also throws away bytes that are
    // no frame tells them apart here.
    virtual bool TookFrame(int sizeBefore, int sizeAfter) const;

    // Writes bytes on this dealer's connection; -1 when the dealer has none.
    qint64 WriteBuffer(const QByteArray &bytes);

protected:
    // Asks for this dealer's connection to be closed (a peer that misbehaves).
    void CloseConnection();

private:
    friend class FTcpDealerContainer;
    void SetParent(FTcpDealerContainer *parent);

    FTcpDealerContainer *m_parent = nullptr;
};
