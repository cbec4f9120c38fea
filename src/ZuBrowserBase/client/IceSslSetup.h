#pragma once

#include "zubrowserbase_global.h"

#include <Ice/Properties.h>

#include <string>

namespace zubs {

// The IceSSL part of the translation client's and server's communicators. The certificate files
// are read from the folder "certs" under the working directory: the authority "cacert.pem", and
// "<prefix>_rsa1024_pub.pem" / "<prefix>_rsa1024_priv.pem" (an X.509 certificate signed by that
// authority and its unencrypted private key; the names are historical, the keys RSA-2048).
class ZUBROWSERBASE_EXPORT IceSslSetup
{
public:
    // Registers the linked IceSSL plug-in once per process, so "Ice.Plugin.IceSSL" is served by it
    // instead of a library loaded at run time.
    static void registerPlugin();

    // Sets the plug-in and its certificate properties; prefix is "c" (client) or "s" (server).
    static void setProperties(const Ice::PropertiesPtr &properties, const std::string &prefix);
};

} // namespace zubs
