/*
 * Prepares the settings an Ice communicator is created with, takes communicators down, turns
 * exceptions into text and tunes the allocator. The property functions only fill a property set,
 * so they have to run before a communicator is created from it.
 */
#include "ZuIceRuntime.h"

#include <Ice/Ice.h>

#include <mutex>
#include <sstream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zuft {

Ice::PropertiesPtr ZuIceRuntime::MakeProperties(const std::string &pair)
{
    const Ice::PropertiesPtr properties = Ice::createProperties();
    properties->setProperty("Ice.Trace.Network", "0");
    properties->setProperty("Ice.Trace.Protocol", "0");
    properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    properties->setProperty("IceSSL.DefaultDir", "certs");
    // IceSSL.CAs is the Ice 3.7 name of the authority file (CertAuthFile is deprecated).
    properties->setProperty("IceSSL.CAs", "cacert.pem");
    // For the pair "publisher" this gives "publisher_pub.pem", which IceSSL looks up below
    // IceSSL.DefaultDir, set above.
    properties->setProperty("IceSSL.CertFile", pair + "_pub.pem");
    properties->setProperty("IceSSL.KeyFile", pair + "_priv.pem");
    properties->setProperty("IceSSL.Trace.Security", "0");
    return properties;
}

void ZuIceRuntime::RequireServer(const Ice::PropertiesPtr &properties, const std::string &subject)
{
    properties->setProperty("IceSSL.TrustOnly.Client", subject);
    properties->setProperty("IceSSL.CheckCertName", "1");
}

void ZuIceRuntime::Destroy(Ice::CommunicatorPtr &communicator)
{
    // An empty handle is accepted and the handle is emptied at the end, so a second call on it
    // does nothing.
    if (!communicator)
        return;
    try {
        communicator->destroy();
    } catch (const IceUtil::Exception &) {
        // Going away anyway.
    }
    communicator = Ice::CommunicatorPtr();
}

std::string ZuIceRuntime::Describe(const IceUtil::Exception &exception)
{
    std::ostringstream text;
    text << exception;
    return text.str();
}

void ZuIceRuntime::KeepFreedMemory()
{
#ifdef __GLIBC__
    // One flag serves the whole process: threads that make the first call together wait until one
    // of them has set both thresholds.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, MappedFrom);
        mallopt(M_TRIM_THRESHOLD, KeptHeapTop);
    });
#endif
}

} // namespace zuft
