#pragma once

#include "zuice_global.h"

#include <Ice/Communicator.h>
#include <Ice/Properties.h>

#include <string>

namespace zuice {

// What the client and server bases do alike around their communicators.
class ZUICE_EXPORT ZuIceRuntime
{
public:
    // Registers the linked IceSSL plug-in once per process, so that "Ice.Plugin.IceSSL" is served
    // by it instead of a library loaded at run time.
    static void registerSslPlugin();
    // The IceSSL files, read from "certs" below the working directory: the authority "cacert.pem"
    // and the pair "<pairPrefix>_rsa1024_pub.pem" / "<pairPrefix>_rsa1024_priv.pem" ("c" for a
    // client, "s" for a server); security traces off.
    static void setSslFiles(const Ice::PropertiesPtr &properties, const std::string &pairPrefix);
    // Destroys the communicator, if any, waiting for its running calls; Ice failures are ignored,
    // as it goes away anyway.
    static void destroy(const Ice::CommunicatorPtr &communicator);
    // Ice's printed form of an exception.
    static std::string describe(const IceUtil::Exception &exception);
};

} // namespace zuice
