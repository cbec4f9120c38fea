#pragma once

#include <Ice/Communicator.h>
#include <Ice/Properties.h>

#include <string>

namespace zuft {

// What the file server and the file client set up alike around their Ice communicators.
class ZuIceRuntime
{
public:
    // Properties with IceSSL loaded and its files read from "certs" below the working directory:
    // the authority "cacert.pem" and the pair "<pairPrefix>_rsa1024_pub.pem" /
    // "<pairPrefix>_rsa1024_priv.pem" ("s" for the server, "c" for the client).
    static Ice::PropertiesPtr MakeProperties(const std::string &pairPrefix);
    // Destroys communicator (waiting for running requests) and empties the handle; Ice failures
    // are ignored, as the communicator goes away anyway.
    static void Destroy(Ice::CommunicatorPtr &communicator);
    // Ice's printed form of an exception.
    static std::string Describe(const IceUtil::Exception &exception);
};

} // namespace zuft
