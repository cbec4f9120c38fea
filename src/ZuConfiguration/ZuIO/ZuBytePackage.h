/*
 * Declares a package whose content is a byte array, given at construction or built up by
 * appending.
 */
#pragma once

#include "zuconfiguration_global.h"
#include "ZuAPackage.h"

#include <QByteArray>

namespace zuconfiguration {

// A package of bytes, the only package kind.
class ZUCONFIGURATION_EXPORT ZuBytePackage : public ZuAPackage
{
public:
    ZuBytePackage() = default;
    explicit ZuBytePackage(const QByteArray &bytes);

    PackageKind GetPackageKind() const override;
    int Size() const override;
    // Refers to the package's own bytes, so it is valid only while the package lives.
    const QByteArray &ToByteArray() const override;
    void AppendByteArray(const QByteArray &bytes) override;

private:
    QByteArray m_bytes;
};

} // namespace zuconfiguration
