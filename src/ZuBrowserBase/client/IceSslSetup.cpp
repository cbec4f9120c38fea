/*
 * Prepares IceSSL for a communicator; the properties must be set before the communicator is
 * created, since Ice loads its plug-ins then.
 */
#include "IceSslSetup.h"

#include <Ice/RegisterPlugins.h>

#include <mutex>

namespace zubs {

void IceSslSetup::registerPlugin()
{
    static std::once_flag once;
    // With false, registering alone does not load the plug-in; the Ice.Plugin.IceSSL property
    // does.
    std::call_once(once, [] { Ice::registerIceSSL(false); });
}

void IceSslSetup::setProperties(const Ice::PropertiesPtr &properties, const std::string &prefix)
{
    properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    properties->setProperty("IceSSL.DefaultDir", "certs");
    properties->setProperty("IceSSL.CAs", "cacert.pem");
    properties->setProperty("IceSSL.CertFile", prefix + "_rsa1024_pub.pem");
    properties->setProperty("IceSSL.KeyFile", prefix + "_rsa1024_priv.pem");
    properties->setProperty("IceSSL.Trace.Security", "0");
}

} // namespace zubs
