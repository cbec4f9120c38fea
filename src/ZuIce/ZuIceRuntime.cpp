/*
 * Prepares IceSSL for a communicator, ends a communicator and turns Ice exceptions into text. The
 * plug-in registration and the file properties must both come before the communicator is created,
 * as Ice reads them while it initializes.
 */
#include "ZuIceRuntime.h"

#include <Ice/Ice.h>
#include <Ice/RegisterPlugins.h>

#include <mutex>
#include <sstream>

namespace zuice {

void ZuIceRuntime::registerSslPlugin()
{
    // Clients and servers in one process may both get here, even from several threads; the flag
    // lets one registration through.
    static std::once_flag once;
    std::call_once(once, [] { Ice::registerIceSSL(false); });
}

void ZuIceRuntime::setSslFiles(const Ice::PropertiesPtr &properties, const std::string &pairPrefix)
{
    // These calls replace any values the properties already hold.
    properties->setProperty("IceSSL.DefaultDir", "certs");
    // IceSSL.CAs is the Ice 3.7 name of the authority file (CertAuthFile is deprecated).
    properties->setProperty("IceSSL.CAs", "cacert.pem");
    properties->setProperty("IceSSL.CertFile", pairPrefix + "_rsa1024_pub.pem");
    properties->setProperty("IceSSL.KeyFile", pairPrefix + "_rsa1024_priv.pem");
    properties->setProperty("IceSSL.Trace.Security", "0");
}

void ZuIceRuntime::destroy(const Ice::CommunicatorPtr &communicator)
{
    // A null handle is accepted, so callers need not check whether a communicator was ever made.
    if (!communicator)
        return;
    try {
        communicator->destroy();
    } catch (const IceUtil::Exception &) {
        // Going away anyway.
    }
}

std::string ZuIceRuntime::describe(const IceUtil::Exception &exception)
{
    // Printing through the base reference still gives the derived exception's own text.
    std::ostringstream text;
    text << exception;
    return text.str();
}

} // namespace zuice
