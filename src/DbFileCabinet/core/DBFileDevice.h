#pragma once

#include "DiskFileDevice.h"
#include "GuidLockList.h"
#include "dbfilecabinet_global.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QUuid>

namespace file_browser {

class IDataBaseLocal;

// Lets the Ice file server serve the stored copies of a cabinet's local database: reads are
// answered from the FileData of the record whose key the file identity carries, and a file written
// block by block ends up as that record's FileData. The key must be a file key (a QUuid text);
// any other key is refused. A read is refused unless the client's verify text is the record's MD5;
// every buffer carries the record's MD5 as its text.
//
// A read at offset 0 that covers the whole archive is answered from memory; a shorter one stages
// the archive in the root folder under a name made from this device's read id and the key, the
// following reads are served from there and the last block removes it. Writes go to a name made
// from the device's write id and the key (BeginWrite, RemoveWrite, IsBeginWrite and GetWritedSize
// use the same name); the block that completes the file stores it in the record. Staged and
// written files are guarded per key, so reads and writes of different files run side by side and
// never see each other's bytes. A host makes the device and hands it to
// zuft::ZuFileTransfer::CreateServer.
//
// A client that gives up a download leaves its staged archive behind, and names are new with every
// device: a new device therefore removes the staged reads and the unfinished writes that earlier
// devices left in its root folder (a root folder serves one device at a time), and a device
// removes a staged read of its own once it has not been read for StagedReadLifetime (a client
// that comes back later begins that download anew).
class DBFILECABINET_EXPORT DBFileDevice : public zuft::DiskFileDevice
{
public:
    // local must outlive the device.
    DBFileDevice(IDataBaseLocal &local, const QString &rootFolder);
    ~DBFileDevice() override;

    // How long a staged read may go unread before it is removed (ms; one hour to start with).
    void SetStagedReadLifetime(qint64 msecs);
    static constexpr qint64 DefaultStagedReadLifetimeMs = 60 * 60 * 1000;

    bool BeginWrite(const std::shared_ptr<zuft::File> &file) override;
    bool RemoveWrite(const std::shared_ptr<zuft::File> &file) override;
    zuft::Result Write(const std::shared_ptr<zuft::Package> &package) override;
    bool IsBeginWrite(const std::shared_ptr<zuft::File> &file) override;
    std::int64_t GetWritedSize(const std::shared_ptr<zuft::File> &file) override;
    std::shared_ptr<zuft::Buffer> Read(std::int64_t offset, std::int64_t length,
                                       const std::shared_ptr<zuft::File> &file) override;

    // The names of the staged read file and of the written file of a key, in the root folder.
    QString ReadName(const QUuid &key) const;
    QString WriteName(const QUuid &key) const;

private:
    // The file key of an identity; null for a key that is no file key.
    static QUuid KeyOf(const zuft::File &file);
    // Removes what earlier devices left in the root folder: staged reads and unfinished writes.
    void RemoveLeftovers() const;
    // Notes that the key's staged read was used now.
    void NoteStagedRead(const QUuid &key);
    // Removes the staged reads that were not used for the lifetime, each under its key's guard;
    // the caller holds no key.
    void RemoveStaleStagedReads();
    // The identity as the base device sees it for writing: the canonical key, the write name.
    std::shared_ptr<zuft::File> WriteIdentity(const zuft::File &file, const QUuid &key) const;

    IDataBaseLocal &m_local;
    const QUuid m_readerId;
    const QUuid m_writerId;
    GuidLockList m_readKeys;
    GuidLockList m_writeKeys;
    mutable QMutex m_stagedLock;
    // The keys with a staged read, and when each was last read (ms since the device was made).
    QHash<QUuid, qint64> m_stagedReads;
    QElapsedTimer m_clock;
    qint64 m_stagedLifetime = DefaultStagedReadLifetimeMs;
};

} // namespace file_browser
