/*
 * Binds the XML configuration to the published file name and wraps reading and writing in the
 * helper's two hooks, OnBeforeLoad ahead of the read and OnAfterStore behind the write.
 */
#include "ZuWebXmlConfig.h"

#include "ZuIConfigInitHelper.h"
#include "ZuLocalXmlConfig.h"

namespace zudeployer {

namespace {

const QString FileName = QStringLiteral("web_config.xml");

} // namespace

ZuWebXmlConfig::ZuWebXmlConfig() = default;

ZuWebXmlConfig::ZuWebXmlConfig(const ZuAXmlConfig &other)
    : ZuAXmlConfig(other)
{
}

ZuWebXmlConfig::~ZuWebXmlConfig() = default;

bool ZuWebXmlConfig::Initialize(const ZuIConfigInitHelper &helper)
{
    if (!helper.OnBeforeLoad(FileName))
        return false;
    return LoadFromFile(helper.GetFilePath(FileName));
}

bool ZuWebXmlConfig::Store(const ZuIConfigInitHelper &helper) const
{
    UpdateVersionBeforeStore();
    if (!StoreToFile(helper.GetFilePath(FileName)))
        return false;
    // Called only once the file is completely written. When the hook returns false, Store fails
    // too, though the new file is already in place.
    return helper.OnAfterStore(FileName);
}

ConfigKind ZuWebXmlConfig::GetConfigKind() const
{
    return ConfigWeb;
}

QSharedPointer<ZuIConfig> ZuWebXmlConfig::ToLocal()
{
    // The copy clones modes, commands and files, so either configuration can change or be
    // destroyed without the other.
    return QSharedPointer<ZuIConfig>(new ZuLocalXmlConfig(*this));
}

QSharedPointer<ZuIConfig> ZuWebXmlConfig::ToWeb()
{
    return QSharedPointer<ZuIConfig>();
}

} // namespace zudeployer
