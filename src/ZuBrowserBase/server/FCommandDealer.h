#pragma once

#include "zubrowserbase_global.h"
#include "FCommandReader.h"
#include "FTcpDealer.h"

#include <memory>
#include <vector>

class FBase_Command;
class FCommand;

// The dealer of the command server: cuts the commands out of a connection's bytes (see
// FCommandReader) and hands each to every registered handler whose command id matches, in
// registration order; a command no handler serves is dropped. A peer that sends more than a
// frame's maximum without a valid frame is disconnected.
class ZUBROWSERBASE_EXPORT FCommandDealer : public FTcpDealer
{
public:
    FCommandDealer();
    ~FCommandDealer() override;
    // Copies would own the handlers twice: clone instead.
    FCommandDealer(const FCommandDealer &) = delete;
    FCommandDealer &operator=(const FCommandDealer &) = delete;

    // Takes ownership of handler.
    void AddCommandDealers(FBase_Command *handler);
    // Writes the command's frame on this dealer's connection. False when nothing was written:
    // the command cannot be framed (too large, or too many end markers in its payload; logged),
    // or the dealer has no connection.
    bool AddCommand(const FCommand &command);

    // A new dealer with a clone of each handler, in the same order.
    FTcpDealer *Clone() const override;
    QByteArray DealBuffer(const QByteArray &buffer) override;
    // Frames taken off, valid or not; junk ahead of a start marker is no frame.
    bool TookFrame(int sizeBefore, int sizeAfter) const override;

private:
    std::vector<std::unique_ptr<FBase_Command>> m_handlers;
    FCommandReader m_reader;
};
