/*
 * Passes a dealer's writes and close requests on to the container that holds it; without a
 * container, closing does nothing.
 */
#include "FTcpDealer.h"
#include "FTcpDealerContainer.h"

FTcpDealer::FTcpDealer() = default;
// The container pointer is copied too, so a clone needs SetParent before it writes to its own
// connection.
FTcpDealer::FTcpDealer(const FTcpDealer &other) = default;
FTcpDealer &FTcpDealer::operator=(const FTcpDealer &other) = default;
FTcpDealer::~FTcpDealer() = default;

bool FTcpDealer::TookFrame(int sizeBefore, int sizeAfter) const
{
    return sizeAfter != sizeBefore;
}

qint64 FTcpDealer::WriteBuffer(const QByteArray &bytes)
{
    return m_parent ? m_parent->Write(bytes) : -1;
}

void FTcpDealer::CloseConnection()
{
    if (m_parent)
        m_parent->Close();
}

void FTcpDealer::SetParent(FTcpDealerContainer *parent)
{
    m_parent = parent;
}
