#pragma once

#include "IIODevice.h"
#include "ZuLockList.h"
#include "zufiletransferex_global.h"

#include <QMutex>
#include <QString>

#include <memory>

namespace zuft {

class BlockPool;
class DiskFileChecksums;

// The device over a folder of the local disk: the destination of downloads, the source of
// uploads, and what an Ice file server serves.
//
// Writes are resumable. For a file record with relative path p and key k:
// - the target GetFileDiskPath(p) is written only by the block that completes the file;
// - the temporary file GetFileDiskPath(p + ".zuupload") holds exactly the bytes 0 up to the
//   stored size;
// - the verify file GetFileDiskPath((k or p) + ".zuuploadver") holds exactly the verify text.
// The completing block renames the temporary file over the target in one step (the old target
// stays whole until then) and only then removes the verify file; a failed rename or a short write
// of that block is ResultFail, never success. A short write of an earlier block leaves the
// temporary file as it was and answers ResultOffsetMismatch, so the writer resynchronises.
//
// Read answers at most length bytes (a negative length: the rest of the file) with the MD5 text
// of the whole file, computed once per version of the file. After a full block it asks the system
// to read the next ReadAheadBlocks blocks in, so a transfer's next reads find them in memory. In
// the updater build a file of size 0 (missing or empty) reads as missing.
//
// Paths and keys must pass ZuPathCheck (relative, never above the root): any other is refused
// with the failed answer of the operation, so subclasses that map names see only checked ones.
//
// Per relative path: BeginWrite, RemoveWrite and Write run one at a time; the replacement of the
// target waits until no Read of the path runs, and a Read that begins meanwhile waits until it
// has ended, so no Read sees a missing or half-replaced target; reads run in parallel with each
// other and with the appending of blocks. IsBeginWrite and GetWritedSize take no lock. Waits for
// one path never hold up operations on another.
class ZUFILETRANSFEREX_EXPORT DiskFileDevice : public IIODevice
{
public:
    static constexpr int ReadAheadBlocks = 8;

    // root: absolute, or relative to the working directory; nothing is created yet.
    explicit DiskFileDevice(const QString &root);
    ~DiskFileDevice() override;

    bool BeginWrite(const std::shared_ptr<File> &file) override;
    bool RemoveWrite(const std::shared_ptr<File> &file) override;
    Result Write(const std::shared_ptr<Package> &package) override;
    bool IsBeginWrite(const std::shared_ptr<File> &file) override;
    std::int64_t GetWritedSize(const std::shared_ptr<File> &file) override;
    std::shared_ptr<Buffer> Read(std::int64_t offset, std::int64_t length,
                                 const std::shared_ptr<File> &file) override;

    // root + "/" + relative, creating the root folder first when it is missing. Every disk name
    // of the device goes through here, so a subclass that maps names moves target, temporary
    // and verify file together.
    virtual QString GetFileDiskPath(const QString &relative) const;

    // Hands back the bytes of a block Read gave, once written, for later reads to reuse, keeping
    // at most keepAtMost buffers (BlockPool::Give).
    void Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost);

    QString GetTempFile(const QString &path) const;
    // The verify file of key, or of path when key is empty.
    QString GetVerifyFile(const QString &key, const QString &path) const;

    // Creates the folder that is to hold filePath, with missing parents; true when it exists.
    static bool s_MakeFilePath(const QString &filePath);
    void MakeSureDir() const;

protected:
    // Size of the temporary file of path; 0 when there is none.
    std::int64_t writedSizeOf(const QString &path) const;

private:
    static std::shared_ptr<Buffer> missing(std::int64_t offset);
    QString verifyFileOf(const File &file) const;
    // Appends data to the temporary file; on any failure the file is cut back to stored.
    bool appendBlock(const QString &temp, std::int64_t stored, const std::vector<std::uint8_t> &data);
    // Puts the temporary file of path in place of its target, once no Read of path runs.
    bool complete(const QString &path, const File &file);

    const QString _root;
    ZuLockList _writeLocks;
    ZuLockList _completionLocks;
    ZuLockList _readers;
    // Makes "no replacement running, then register as reader" and "take the completion lock"
    // one step each, so a replacement never misses a reader that is just starting. Nothing
    // waits while holding it: paths never hold each other up.
    QMutex _readerGate;
    const std::unique_ptr<DiskFileChecksums> _checksums;
    const std::unique_ptr<BlockPool> _pool;
};

} // namespace zuft
