/*
 * Passes each command read from a connection to the registered handlers with its id, and sends
 * their replies as frames. The dealer owns its handlers, and a clone gets clones of them, so
 * connections share no handler object.
 */
#include "FCommandDealer.h"
#include "FBase_Command.h"
#include "FCommand.h"

FCommandDealer::FCommandDealer() = default;
FCommandDealer::~FCommandDealer() = default;

void FCommandDealer::AddCommandDealers(FBase_Command *handler)
{
    // Takes ownership; a null handler is ignored.
    if (handler)
        m_handlers.emplace_back(handler);
}

bool FCommandDealer::AddCommand(const FCommand &command)
{
    const QByteArray frame = command.ToByteArray();
    // False also for a partial write.
    return !frame.isEmpty() && WriteBuffer(frame) == frame.size();
}

bool FCommandDealer::TookFrame(int, int) const
{
    return m_reader.FramesTaken() > 0;
}

FTcpDealer *FCommandDealer::Clone() const
{
    auto clone = std::make_unique<FCommandDealer>();
    for (const auto &handler : m_handlers)
        clone->AddCommandDealers(handler->Clone());
    return clone.release();
}

QByteArray FCommandDealer::DealBuffer(const QByteArray &buffer)
{
    QByteArray rest = buffer;
    const bool withinLimit = m_reader.Read(rest, [this](FCommand &command) {
        // By index: a handler may register further handlers.
        for (size_t i = 0; i < m_handlers.size(); ++i) {
            // No break: several handlers with the same id are all called, in order of
            // registration.
            if (m_handlers[i]->GetCommandID() == command.GetCommandID())
                m_handlers[i]->DealCommand(command, this);
        }
    });
    if (!withinLimit)
        CloseConnection();
    return rest;
}
