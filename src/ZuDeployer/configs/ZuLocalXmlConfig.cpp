/*
 * Binds the XML configuration to the local file name: the helper turns the name into a path, and
 * the base class reads or writes there.
 */
#include "ZuLocalXmlConfig.h"

#include "ZuIConfigInitHelper.h"
#include "ZuWebXmlConfig.h"

namespace zudeployer {

namespace {

const QString FileName = QStringLiteral("config.xml");

} // namespace

ZuLocalXmlConfig::ZuLocalXmlConfig() = default;

ZuLocalXmlConfig::ZuLocalXmlConfig(const ZuAXmlConfig &other)
    : ZuAXmlConfig(other)
{
}

ZuLocalXmlConfig::~ZuLocalXmlConfig() = default;

bool ZuLocalXmlConfig::Initialize(const ZuIConfigInitHelper &helper)
{
    const QString path = helper.GetFilePath(FileName);
    Clear();
    // Clear keeps the version number, so it is reset by hand; otherwise a failed load would leave,
    // say, version 7 on an empty configuration.
    m_data.configVersion = 0;
    return LoadFromFile(path);
}

bool ZuLocalXmlConfig::Store(const ZuIConfigInitHelper &helper) const
{
    // Must run before the write, so that the file carries the raised number.
    UpdateVersionBeforeStore();
    return StoreToFile(helper.GetFilePath(FileName));
}

ConfigKind ZuLocalXmlConfig::GetConfigKind() const
{
    return ConfigLocal;
}

QSharedPointer<ZuIConfig> ZuLocalXmlConfig::ToLocal()
{
    return QSharedPointer<ZuIConfig>();
}

QSharedPointer<ZuIConfig> ZuLocalXmlConfig::ToWeb()
{
    return QSharedPointer<ZuIConfig>(new ZuWebXmlConfig(*this));
}

} // namespace zudeployer
