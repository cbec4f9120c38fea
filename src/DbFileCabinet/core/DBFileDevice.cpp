/*
 * Runs the server's reads and writes through the base disk device under private file names and
 * moves the content between those files and the database records. Each request's key is first
 * turned into a QUuid, and file names are built from that and the device's own ids. Read holds the
 * key's read guard, while Write, BeginWrite and RemoveWrite hold its write guard. m_stagedLock
 * protects the staged-read times and is taken inside a key guard, never around one.
 */
#include "DBFileDevice.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "IDataBaseLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <memory>

namespace file_browser {

namespace {

// Holds one key of a GuidLockList for a scope.
class KeyLocker
{
public:
    KeyLocker(GuidLockList &list, const QUuid &key)
        : m_list(list)
        , m_key(key)
    {
        m_list.Lock(m_key);
    }
    ~KeyLocker() { m_list.UnLock(m_key, 1); }
    // A copy would release the same key a second time.
    KeyLocker(const KeyLocker &) = delete;
    KeyLocker &operator=(const KeyLocker &) = delete;

private:
    GuidLockList &m_list;
    const QUuid m_key;
};

// Builds a failed answer without data. The text carries the record's MD5 where one is known, so
// the client can see which content the record has now.
std::shared_ptr<zuft::Buffer> refused(const QString &md5)
{
    return std::make_shared<zuft::Buffer>(zuft::ResultFail, 0, 0, md5.toStdString(), std::vector<std::uint8_t>());
}

} // namespace

DBFileDevice::DBFileDevice(IDataBaseLocal &local, const QString &rootFolder)
    : zuft::DiskFileDevice(rootFolder)
    , m_local(local)
    , m_readerId(QUuid::createUuid())
    , m_writerId(QUuid::createUuid())
{
    // The clock must run before the first staged read is noted, since the noted times are read
    // from it.
    m_clock.start();
    RemoveLeftovers();
}

DBFileDevice::~DBFileDevice() = default;

void DBFileDevice::SetStagedReadLifetime(qint64 msecs)
{
    QMutexLocker locker(&m_stagedLock);
    // A negative lifetime becomes 0, which makes each staged read stale at the next read from
    // offset 0.
    m_stagedLifetime = qMax<qint64>(0, msecs);
}

void DBFileDevice::RemoveLeftovers() const
{
    // Only names this class makes: "{device}_{key}.reader", "{device}_{key}.write", and the base
    // device's temporary file of a write name and verify file of a key ("{key}.zuuploadver").
    static const QRegularExpression leftover(QStringLiteral(
        "^(\\{[0-9a-f-]{36}\\}_\\{[0-9a-f-]{36}\\}\\.(reader|write|write\\.zuupload)|\\{[0-9a-f-]{36}\\}\\.zuuploadver)$"));
    const QDir root(GetFileDiskPath(QString()));
    for (const QString &name : root.entryList(QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch() && !QFile::remove(root.filePath(name)))
            ZU_CABINET_DEBUG() << QStringLiteral("无法删除文件") << root.filePath(name);
    }
}

void DBFileDevice::NoteStagedRead(const QUuid &key)
{
    QMutexLocker locker(&m_stagedLock);
    m_stagedReads.insert(key, m_clock.elapsed());
}

void DBFileDevice::RemoveStaleStagedReads()
{
    QList<QUuid> stale;
    {
        // Stale keys are only collected under this lock and handled after it is released. Read
        // takes m_stagedLock while it holds a key, so waiting for a key with the lock held could
        // deadlock.
        QMutexLocker locker(&m_stagedLock);
        const qint64 now = m_clock.elapsed();
        for (auto it = m_stagedReads.cbegin(); it != m_stagedReads.cend(); ++it) {
            // With the starting lifetime of 3600000 ms, a read noted at 1000 is stale from 3601000
            // on.
            if (now - it.value() >= m_stagedLifetime)
                stale.append(it.key());
        }
    }
    for (const QUuid &key : qAsConst(stale)) {
        KeyLocker locker(m_readKeys, key);
        QMutexLocker stagedLocker(&m_stagedLock);
        // Read again while this thread waited for the key: still in use.
        if (m_clock.elapsed() - m_stagedReads.value(key) < m_stagedLifetime)
            continue;
        m_stagedReads.remove(key);
        QFile::remove(GetFileDiskPath(ReadName(key)));
    }
}

QUuid DBFileDevice::KeyOf(const zuft::File &file)
{
    const QString text = QString::fromStdString(file.key);
    // QUuid also parses other spellings, such as upper-case digits, so the text is compared with
    // the key's own lower-case print. A null key stands for refusal in all callers.
    const QUuid key(text);
    // Only the braced or bare form of a key: anything else could name other files.
    if (key.isNull() || (text != key.toString() && text != key.toString().mid(1, 36)))
        return QUuid();
    return key;
}

QString DBFileDevice::ReadName(const QUuid &key) const
{
    return m_readerId.toString() + QLatin1Char('_') + key.toString() + QStringLiteral(".reader");
}

QString DBFileDevice::WriteName(const QUuid &key) const
{
    return m_writerId.toString() + QLatin1Char('_') + key.toString() + QStringLiteral(".write");
}

std::shared_ptr<zuft::File> DBFileDevice::WriteIdentity(const zuft::File &file, const QUuid &key) const
{
    // The key is always passed on in braced form, so a client that sends it bare in one call and
    // braced in the next reaches the same upload. Size and verify text go through unchanged.
    return std::make_shared<zuft::File>(key.toString().toStdString(), WriteName(key).toStdString(), file.size,
                                        file.verify);
}

bool DBFileDevice::BeginWrite(const std::shared_ptr<zuft::File> &file)
{
    const QUuid key = KeyOf(*file);
    if (key.isNull())
        return false;
    // The same guard as in Write, so an upload can't be begun again or removed while one of its
    // blocks is being written or stored.
    KeyLocker locker(m_writeKeys, key);
    return DiskFileDevice::BeginWrite(WriteIdentity(*file, key));
}

bool DBFileDevice::RemoveWrite(const std::shared_ptr<zuft::File> &file)
{
    const QUuid key = KeyOf(*file);
    if (key.isNull())
        return false;
    KeyLocker locker(m_writeKeys, key);
    return DiskFileDevice::RemoveWrite(WriteIdentity(*file, key));
}

bool DBFileDevice::IsBeginWrite(const std::shared_ptr<zuft::File> &file)
{
    const QUuid key = KeyOf(*file);
    return !key.isNull() && DiskFileDevice::IsBeginWrite(WriteIdentity(*file, key));
}

std::int64_t DBFileDevice::GetWritedSize(const std::shared_ptr<zuft::File> &file)
{
    const QUuid key = KeyOf(*file);
    return key.isNull() ? 0 : DiskFileDevice::GetWritedSize(WriteIdentity(*file, key));
}

zuft::Result DBFileDevice::Write(const std::shared_ptr<zuft::Package> &package)
{
    const QUuid key = KeyOf(package->file);
    if (key.isNull())
        return zuft::ResultFail;
    KeyLocker locker(m_writeKeys, key);
    const std::shared_ptr<zuft::File> identity = WriteIdentity(package->file, key);
    // The block keeps its offset and data, but is addressed to the write name.
    const zuft::Result result =
        DiskFileDevice::Write(std::make_shared<zuft::Package>(*identity, package->offset, package->data));
    if (result != zuft::ResultOk)
        return result;
    const QString written = GetFileDiskPath(WriteName(key));
    // The result of a block doesn't say whether it was the last, so the disk is asked: the upload
    // is complete once its verify file is gone and the written file exists.
    const bool completed = !QFileInfo::exists(GetVerifyFile(key.toString(), WriteName(key)))
                           && QFileInfo::exists(written);
    if (!completed)
        return zuft::ResultOk;
    QFile file(written);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const bool readWhole = file.error() == QFileDevice::NoError && data.size() == file.size();
    file.close();
    // Removed before the outcome is known, because the content is now in data. After a failed
    // store nothing is left to resume, and the client has to send the file again.
    QFile::remove(written);
    const std::unique_ptr<DBFile> record(m_local.GetDBFile(key, nullptr));
    if (!record) {
        ZU_CABINET_DEBUG() << QStringLiteral("上传的文件没有记录，已丢弃：") << key.toString();
        return zuft::ResultOk;
    }
    if (!readWhole || !m_local.WriteFileData(*record, data)) {
        // Reporting success would let the client believe the file is stored.
        ZU_CABINET_DEBUG() << QStringLiteral("文件写入数据库失败") << key.toString();
        return zuft::ResultFail;
    }
    return zuft::ResultOk;
}

std::shared_ptr<zuft::Buffer> DBFileDevice::Read(std::int64_t offset, std::int64_t length,
                                                 const std::shared_ptr<zuft::File> &file)
{
    const QUuid key = KeyOf(*file);
    if (key.isNull())
        return refused(QString());
    const std::unique_ptr<DBFile> record(m_local.GetDBFile(key, nullptr));
    if (!record)
        return refused(QString());
    // Checked for every block, not just the first. If the record's MD5 changes during a download,
    // the following blocks are refused, and old and new content are not mixed.
    if (record->md5.toStdString() != file->verify)
        return refused(record->md5);

    // Must come before this read takes its own key, because the clean-up locks the keys of stale
    // files one by one. Two reads that each held a key and wanted the other's would wait forever.
    if (offset == 0)
        RemoveStaleStagedReads();
    KeyLocker locker(m_readKeys, key);
    const QString readName = ReadName(key);
    const QString staged = GetFileDiskPath(readName);
    if (offset == 0) {
        QByteArray data;
        m_local.ReadFileData(*record, data);
        // Length 0 asks for the whole archive. For 25000 bytes, a length of 25000 or more is
        // answered here, while 10240 stages the archive.
        if (length == 0 || length >= data.size()) {
            return std::make_shared<zuft::Buffer>(
                zuft::ResultOk, data.size(), 0, record->md5.toStdString(),
                std::vector<std::uint8_t>(data.constBegin(), data.constEnd()));
        }
        // QSaveFile puts the new file in place only at commit, so a staged copy from an earlier
        // download is replaced whole or not at all.
        QSaveFile stage(staged);
        if (!stage.open(QIODevice::WriteOnly) || stage.write(data) != data.size() || !stage.commit()) {
            ZU_CABINET_DEBUG() << QStringLiteral("无法创建文件") << staged;
            return refused(record->md5);
        }
    }
    // Noted while the key is held, so a clean-up waiting for this key sees the new time and leaves
    // the file alone.
    NoteStagedRead(key);
    std::shared_ptr<zuft::Buffer> buffer = DiskFileDevice::Read(
        offset, length, std::make_shared<zuft::File>(key.toString().toStdString(), readName.toStdString(),
                                                     file->size, file->verify));
    // Replaces the base device's text, so these answers carry the record's MD5 like the others.
    buffer->text = record->md5.toStdString();
    // With 25000 bytes read in blocks of 10240, the offsets are 0, 10240 and 20480. The last block
    // holds 4520 bytes, and 20480 + 4520 reaches the total, so the staged file and its note go.
    if (buffer->result == zuft::ResultOk && buffer->offset + std::int64_t(buffer->data.size()) == buffer->total) {
        QFile::remove(staged);
        QMutexLocker stagedLocker(&m_stagedLock);
        m_stagedReads.remove(key);
    }
    return buffer;
}

} // namespace file_browser
