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
    // the authority "cacert.pem" and the pair "<pair>_pub.pem" / "<pair>_priv.pem" (ServerPair,
    // ClientPair, or another pair of the authority such as "publisher").
    static Ice::PropertiesPtr MakeProperties(const std::string &pair);
    // A client's properties that take only a server whose certificate has subject (a
    // distinguished name such as "CN=ZuPublisher": IceSSL.TrustOnly.Client) and names the host
    // the client dialled among its subject alternative names (IceSSL.CheckCertName).
    static void RequireServer(const Ice::PropertiesPtr &properties, const std::string &subject);
    static constexpr const char *ServerPair = "s_rsa1024";
    static constexpr const char *ClientPair = "c_rsa1024";
    // Destroys communicator (waiting for running requests) and empties the handle; Ice failures
    // are ignored, as the communicator goes away anyway.
    static void Destroy(Ice::CommunicatorPtr &communicator);
    // Ice's printed form of an exception.
    static std::string Describe(const IceUtil::Exception &exception);

    // Lets the threads of the process keep freed memory for the next message instead of handing
    // it back to the system at once. An Ice connection reads each message into a buffer of its
    // own and frees it once the answer is taken, so a client reading blocks of 100 KiB frees one
    // such buffer per block; glibc gives the free top of a thread's heap back to the system as
    // soon as 128 KiB lie there, and every block's buffer was then fresh pages: page faults,
    // madvise calls and TLB flushes took half the CPU time of a copy over IceSSL. Sets the
    // allocator's mmap threshold to MappedFrom and its trim threshold to KeptHeapTop, the largest
    // values glibc's own adaptation reaches (it adapts no more once either is set): allocations
    // below 32 MiB come from the heaps, and a heap keeps at most 64 MiB free at its top. Only the
    // first call does anything; nothing where the C library is not glibc.
    static void KeepFreedMemory();
    static constexpr int MappedFrom = 32 << 20;
    static constexpr int KeptHeapTop = 64 << 20;
};

} // namespace zuft
