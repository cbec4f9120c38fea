#pragma once

#include "IIODevice.h"
#include "IReadAheadSource.h"
#include "zufiletransferex_global.h"

#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <memory>

namespace zuft {

class DownLoader;
class DownLoaderCache;

// A read-only device over a folder of a web server: the file with relative path p is read from
// base URL + "/" + p, one ranged GET per block (see DownLoader), after one HEAD per file that
// gives its length and validator. Read returns {ResultOk, length, offset, validator, bytes}: the
// validator (strong ETag, else Last-Modified, else empty) is the file's check text, so a resumed
// transfer notices a changed file. A block at offset o of length L asks for "bytes=o-(o+L)" (both
// ends included, cut at the end of the file), so a full block holds L + 1 bytes; a negative
// length asks for the rest of the file. A read at or past the end of the file (an empty file, or
// a resume that already holds every byte) sends no GET and returns no bytes.
//
// The requests of a file go over a few kept-alive connections of its own, several at once on each
// (see DownLoader). A transfer's copy loop reads ahead through IReadAheadSource: the GETs of the
// following blocks (their ranges as the reads will ask them) go out at once, as many as the link
// carries and the bound of bytes in flight allows; a Read of the first takes its answer, a Read
// elsewhere waits for them and forgets them.
//
// Read must be called from a thread that may run a local event loop; it throws
// ZuHttpIOException when a request failed or the server's answer does not fit (see there); a
// request that receives nothing for the transfer time-out fails, and so does one that has not
// ended by its deadline (a server that trickles, or one that never stops sending), so every Read
// returns within the deadline. Each thread reads through its own loaders; one URL must not be
// read by two threads at once through one device. The write operations throw
// ZuIOException("没有实现功能").
class ZUFILETRANSFEREX_EXPORT HttpFileDevice : public IIODevice, public IReadAheadSource
{
public:
    static constexpr int DefaultTransferTimeoutMs = 30000;
    static constexpr int DefaultRequestDeadlineMs = 120000;

    // baseUrl: the folder's URL without a trailing "/".
    explicit HttpFileDevice(const QString &baseUrl);
    ~HttpFileDevice() override;

    bool BeginWrite(const std::shared_ptr<File> &file) override;
    bool RemoveWrite(const std::shared_ptr<File> &file) override;
    Result Write(const std::shared_ptr<Package> &package) override;
    bool IsBeginWrite(const std::shared_ptr<File> &file) override;
    std::int64_t GetWritedSize(const std::shared_ptr<File> &file) override;
    std::shared_ptr<Buffer> Read(std::int64_t offset, std::int64_t length,
                                 const std::shared_ptr<File> &file) override;

    void ReadAhead(std::int64_t offset, std::int64_t length, const std::shared_ptr<File> &file,
                   int maxBlocks) override;
    void EndReadAhead() override;
    void Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost) override;

    // Inactivity time-out of each request in milliseconds, for files first read from now on.
    void SetTransferTimeout(int ms);
    int TransferTimeout() const;
    // Longest time one request (the HEAD, or the GET of one block) may take in milliseconds,
    // for files first read from now on; 0 or less: none.
    void SetRequestDeadline(int ms);
    int RequestDeadline() const;

private:
    [[noreturn]] static void notImplemented();
    QString fileUrl(const std::string &path) const;
    QSharedPointer<DownLoader> downLoader(const QString &url);
    void eraseDownLoader(const QSharedPointer<DownLoader> &loader);

    const QString _baseUrl;
    const std::shared_ptr<DownLoaderCache> _cache;
    std::atomic<int> _transferTimeoutMs{DefaultTransferTimeoutMs};
    std::atomic<int> _requestDeadlineMs{DefaultRequestDeadlineMs};
};

} // namespace zuft
