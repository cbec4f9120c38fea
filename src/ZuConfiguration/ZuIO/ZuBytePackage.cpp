/*
 * Keeps the bytes of a package in one array that is handed out by reference and grows at its end
 * when bytes are appended.
 */
#include "ZuBytePackage.h"

namespace zuconfiguration {

ZuBytePackage::ZuBytePackage(const QByteArray &bytes)
    : m_bytes(bytes)
{
}

PackageKind ZuBytePackage::GetPackageKind() const
{
    return BytePackage;
}

int ZuBytePackage::Size() const
{
    return m_bytes.size();
}

const QByteArray &ZuBytePackage::ToByteArray() const
{
    return m_bytes;
}

void ZuBytePackage::AppendByteArray(const QByteArray &bytes)
{
    m_bytes.append(bytes);
}

} // namespace zuconfiguration
