/*
 * Serves reads of files under a base URL through loaders kept in a cache, and refuses the write
 * operations with an exception. Read and ReadAhead build the same URL and ask the cache for its
 * loader, so blocks requested ahead are there for the Read that follows. Read drops the loader
 * after a failure or at the end of the file.
 */
#include "HttpFileDevice.h"

#include "DownLoader.h"
#include "DownLoaderCache.h"
#include "ZuIOException.h"
#include "ZuPathCheck.h"

#include <limits>

namespace zuft {

HttpFileDevice::HttpFileDevice(const QString &baseUrl)
    : _baseUrl(baseUrl), _cache(std::make_shared<DownLoaderCache>())
{
}

HttpFileDevice::~HttpFileDevice() = default;

bool HttpFileDevice::BeginWrite(const std::shared_ptr<File> &)
{
    notImplemented();
}

bool HttpFileDevice::RemoveWrite(const std::shared_ptr<File> &)
{
    notImplemented();
}

Result HttpFileDevice::Write(const std::shared_ptr<Package> &)
{
    notImplemented();
}

bool HttpFileDevice::IsBeginWrite(const std::shared_ptr<File> &)
{
    notImplemented();
}

std::int64_t HttpFileDevice::GetWritedSize(const std::shared_ptr<File> &)
{
    notImplemented();
}

std::shared_ptr<Buffer> HttpFileDevice::Read(std::int64_t offset, std::int64_t length,
                                             const std::shared_ptr<File> &file)
{
    // A negative offset or a path that fails the check gives a ResultFail buffer, whereas a failed
    // download throws, so callers have to handle both.
    if (offset < 0 || !ZuPathCheck::IsSafeFile(*file))
        return std::make_shared<Buffer>(ResultFail, 0, offset, std::string(),
                                        std::vector<std::uint8_t>());
    const QSharedPointer<DownLoader> loader = downLoader(fileUrl(file->path));
    // The end passed on is inclusive, and -1 asks for the rest of the file. Comparing length with
    // max - offset avoids overflowing the sum: with offset 10, a length above max - 10 becomes -1,
    // while length 5 gives 15.
    const std::int64_t last =
        length < 0 || length > std::numeric_limits<std::int64_t>::max() - offset ? -1
                                                                                 : offset + length;
    try {
        loader->Download(offset, last);
    } catch (...) {
        // A loader that failed is not used again: the next read starts with a fresh HEAD.
        eraseDownLoader(loader);
        throw;
    }
    std::vector<std::uint8_t> data = loader->TakeData();
    // Worked out before data is moved into the buffer, after which its size can't be relied on.
    // With a total of 250, 50 bytes read at 200 reach the end and the loader is dropped.
    const bool atTheEnd = offset + std::int64_t(data.size()) >= loader->Total();
    auto buffer = std::make_shared<Buffer>(ResultOk, loader->Total(), offset, loader->Validator(),
                                           std::move(data));
    if (atTheEnd)
        eraseDownLoader(loader);
    return buffer;
}

void HttpFileDevice::ReadAhead(std::int64_t offset, std::int64_t length,
                               const std::shared_ptr<File> &file, int maxBlocks)
{
    if (offset < 0 || length < 0 || !ZuPathCheck::IsSafeFile(*file))
        return;
    downLoader(fileUrl(file->path))->ReadAhead(offset, length, maxBlocks);
}

void HttpFileDevice::EndReadAhead()
{
    _cache->SettleLoadersOfThisThread();
}

void HttpFileDevice::Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost)
{
    _cache->Pool()->Give(std::move(bytes), keepAtMost);
}

void HttpFileDevice::SetTransferTimeout(int ms)
{
    _transferTimeoutMs = ms;
}

int HttpFileDevice::TransferTimeout() const
{
    return _transferTimeoutMs;
}

void HttpFileDevice::SetRequestDeadline(int ms)
{
    _requestDeadlineMs = ms;
}

int HttpFileDevice::RequestDeadline() const
{
    return _requestDeadlineMs;
}

// Being [[noreturn]], it lets the non-void write operations end without a return statement.
void HttpFileDevice::notImplemented()
{
    throw ZuIOException(QStringLiteral("没有实现功能"));
}

QString HttpFileDevice::fileUrl(const std::string &path) const
{
    return _baseUrl + QLatin1Char('/') + QString::fromStdString(path);
}

QSharedPointer<DownLoader> HttpFileDevice::downLoader(const QString &url)
{
    return _cache->Get(url, _transferTimeoutMs, _requestDeadlineMs);
}

void HttpFileDevice::eraseDownLoader(const QSharedPointer<DownLoader> &loader)
{
    _cache->Erase(loader);
}

} // namespace zuft
