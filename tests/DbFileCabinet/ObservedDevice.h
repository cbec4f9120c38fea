#pragma once

#include "IIODevice.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <memory>

// A device in front of another (a disk folder, the cabinet's database device) that an Ice file
// server of a test serves: it notes every call ("begin <key>", "remove <key>", "write <key> <offset>
// <length>", "read <key> <offset>"), can pause before each block, hold blocks back and refuse reads,
// and counts the writes and reads in flight, keeping the highest count seen.
class ObservedDevice : public zuft::IIODevice
{
public:
    struct Log
    {
        mutable QMutex lock;
        QStringList calls;
        // A slow device: each block takes this long.
        std::atomic<int> pauseMs{0};
        // Blocks are numbered from 0 as they come.
        std::atomic<int> blocks{0};
        std::atomic<bool> refuseReads{false};
        std::atomic<int> inFlight{0};
        std::atomic<int> mostInFlight{0};

        QStringList Calls() const;
        // The offsets of the calls of one kind ("write", "read"), in order.
        QList<qint64> Offsets(const QString &kind) const;
        int Count(const QString &prefix) const;
        void Clear();
        // From block number first on, blocks wait (for at most a minute) until Release.
        void HoldFrom(int first);
        void Release();
        // Whether block number index is to wait (holdLock held).
        bool Holds(int index) const;

        mutable QMutex holdLock;
        QWaitCondition released;
        int holdFrom = -1;
    };

    ObservedDevice(std::unique_ptr<zuft::IIODevice> inner, std::shared_ptr<Log> log);
    ~ObservedDevice() override;

    bool BeginWrite(const std::shared_ptr<zuft::File> &file) override;
    bool RemoveWrite(const std::shared_ptr<zuft::File> &file) override;
    zuft::Result Write(const std::shared_ptr<zuft::Package> &package) override;
    bool IsBeginWrite(const std::shared_ptr<zuft::File> &file) override;
    std::int64_t GetWritedSize(const std::shared_ptr<zuft::File> &file) override;
    std::shared_ptr<zuft::Buffer> Read(std::int64_t offset, std::int64_t length,
                                       const std::shared_ptr<zuft::File> &file) override;

private:
    void Note(const QString &line);
    // Counts a block in flight for a scope and pauses as set.
    class Block;

    const std::unique_ptr<zuft::IIODevice> m_inner;
    const std::shared_ptr<Log> m_log;
};
