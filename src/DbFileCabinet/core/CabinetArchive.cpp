/*
 * Packs and unpacks archives in memory by putting a QBuffer over the byte array and QuaZip over
 * the buffer. The buffer, the zip and the entry are declared in that order, so on an early return
 * they are destroyed from the entry outwards. Several errors show only when an entry or archive is
 * closed, so results are judged after the close and not after the last block.
 */
#include "CabinetArchive.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace file_browser {

namespace {

// Copies everything of source to target in blocks; false when a read or write fails.
bool copyBlocks(QIODevice &source, QIODevice &target)
{
    for (;;) {
        const QByteArray block = source.read(CabinetArchive::BlockSize);
        // An empty block means either the end or a read error, and atEnd tells them apart.
        if (block.isEmpty())
            return source.atEnd();
        if (target.write(block) != block.size())
            return false;
    }
}

// An archive without entries: only the end record of its central directory, counting no entry.
// The unzip library refuses to open it.
bool isEmptyArchive(const QByteArray &data)
{
    // An end record is at least 22 bytes long. Bytes 8 and 9 count the entries on this disk, bytes
    // 10 and 11 those of the whole archive. An archive with entries normally starts with a local
    // file header, so it fails the signature test.
    return data.size() >= 22 && data.startsWith(QByteArray("PK\x05\x06", 4)) && data.at(8) == 0 && data.at(9) == 0
           && data.at(10) == 0 && data.at(11) == 0;
}

// Takes bytes and keeps only their MD5.
class Md5Sink : public QIODevice
{
public:
    Md5Sink()
        : m_hash(QCryptographicHash::Md5)
    {
        // QIODevice::write refuses a device that is not open, so the sink opens itself.
        open(QIODevice::WriteOnly);
    }
    QString Hex() const { return QString::fromLatin1(m_hash.result().toHex()); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // copyBlocks hands over at most 1 MiB at a time, so the size fits an int.
        m_hash.addData(data, int(size));
        return size;
    }

private:
    QCryptographicHash m_hash;
};

} // namespace

bool CabinetArchive::Pack(const QString &path, QByteArray *archive, QString *message)
{
    // The zip is written straight into the caller's array. After a false result the array may hold
    // part of an archive and must not be used.
    QBuffer buffer(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        *message = QStringLiteral("无法创建压缩文件");
        return false;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        *message = QStringLiteral("无法打开现有文件");
        return false;
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        *message = QStringLiteral("无法打开现有文件");
        return false;
    }
    QuaZipFile entry(&zip);
    // No password is set. Negative window bits ask zlib for raw deflate data without its own
    // header, which is what a zip entry holds.
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(info.fileName(), path), nullptr, 0, Z_DEFLATED,
                    Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY)) {
        *message = QStringLiteral("无法创建压缩写入文件");
        return false;
    }
    // Block by block from the known size: a file that cannot be read whole is not stored.
    const qint64 size = source.size();
    qint64 offset = 0;
    // A file of 2.5 MiB is read at offsets 0, 1048576 and 2097152, the last block being 524288
    // bytes. A file that shrinks meanwhile gives an empty block and fails. An empty file skips the
    // loop and is stored as an entry without content.
    while (offset < size) {
        const QByteArray block = source.seek(offset) ? source.read(BlockSize) : QByteArray();
        if (block.isEmpty() || entry.write(block) != block.size()) {
            *message = QStringLiteral("无法读取文件：") + path;
            return false;
        }
        offset += block.size();
    }
    // The entry must be closed first: that completes its data and CRC, and closing the zip then
    // writes the central directory.
    entry.close();
    zip.close();
    if (entry.getZipError() != ZIP_OK || zip.getZipError() != ZIP_OK) {
        *message = QStringLiteral("无法创建压缩文件");
        return false;
    }
    return true;
}

CabinetArchive::UnpackResult CabinetArchive::UnpackFirst(const QByteArray &archive, QIODevice &target,
                                                         QString *message)
{
    // QBuffer needs a non-const array. The copy shares its bytes with archive, so it costs little.
    QByteArray data = archive;
    QBuffer buffer(&data);
    QuaZip zip(&buffer);
    // Tested before the open, which would turn an empty archive into Failed.
    if (isEmptyArchive(archive))
        return UnpackResult::NoEntry;
    if (!zip.open(QuaZip::mdUnzip)) {
        *message = QStringLiteral("无法打开压缩数据");
        return UnpackResult::Failed;
    }
    if (!zip.goToFirstFile())
        return zip.getZipError() == UNZ_OK ? UnpackResult::NoEntry : UnpackResult::Failed;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
        *message = QStringLiteral("无法读取解压文件");
        return UnpackResult::Failed;
    }
    const bool copied = copyBlocks(entry, target);
    // The CRC is compared when the entry is closed, after its bytes have gone to target. On
    // Failed, target may therefore hold some or all of the content, and the caller must discard
    // it.
    entry.close();
    if (!copied || entry.getZipError() != UNZ_OK) {
        *message = QStringLiteral("无法读取解压文件");
        return UnpackResult::Failed;
    }
    return UnpackResult::Written;
}

bool CabinetArchive::IsWhole(const QByteArray &archive)
{
    QByteArray data = archive;
    QBuffer buffer(&data);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip) || !zip.goToFirstFile())
        return false;
    do {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return false;
        // The bytes are thrown away; reading to the end is what lets the close check the CRC. An
        // empty block before the end is a read error and would otherwise loop forever.
        while (!entry.atEnd()) {
            if (entry.read(BlockSize).isEmpty() && !entry.atEnd())
                return false;
        }
        entry.close();
        if (entry.getZipError() != UNZ_OK)
            return false;
    } while (zip.goToNextFile());
    // goToNextFile returns false both after the last entry and on an error, so the error code
    // decides.
    return zip.getZipError() == UNZ_OK;
}

QString CabinetArchive::ContentMd5(const QByteArray &archive)
{
    // The content streams through the sink and is not gathered in memory. A hash of a partly read
    // entry is dropped, since just Written returns it.
    Md5Sink sink;
    QString message;
    return UnpackFirst(archive, sink, &message) == UnpackResult::Written ? sink.Hex() : QString();
}

} // namespace file_browser
