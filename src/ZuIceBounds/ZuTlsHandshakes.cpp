/*
 * Ties OpenSSL's handshake events to a connection registry through ex data. watch hangs a Watcher
 * on the context and installs the callback; at the start of an incoming handshake the callback
 * finds that Watcher, registers the descriptor and hangs a Handshake on the SSL object. Later
 * events go to the registry under the id stored there, and freeing the object reports the end.
 */
#include "ZuTlsHandshakes.h"

#include "ZuConnectionRegistry.h"

#include <Ice/Ice.h>
#include <IceSSL/OpenSSL.h>

#include <openssl/ssl.h>

#include <mutex>

namespace zuicebounds {

namespace {

// What a context, and each connection's state, carries for the registry.
struct Watcher
{
    // Weak, so that a context living longer than the registry does not keep it alive.
    std::weak_ptr<ZuConnectionRegistry> registry;
};
struct Handshake
{
    std::weak_ptr<ZuConnectionRegistry> registry;
    std::uint64_t id;
};

int g_contextIndex = -1;
int g_connectionIndex = -1;

void FreeWatcher(void *, void *data, CRYPTO_EX_DATA *, int, long, void *)
{
    delete static_cast<Watcher *>(data);
}

// Called by SSL_free for every SSL object of the process: only those carrying a handshake of a
// watched server count.
void FreeHandshake(void *, void *data, CRYPTO_EX_DATA *, int, long, void *)
{
    Handshake *const handshake = static_cast<Handshake *>(data);
    if (!handshake)
        return;
    if (const std::shared_ptr<ZuConnectionRegistry> registry = handshake->registry.lock())
        registry->handshakeGone(handshake->id);
    delete handshake;
}

void Told(const SSL *constSsl, int where, int)
{
    SSL *const ssl = const_cast<SSL *>(constSsl);
    // Outgoing connections made from the same context are not counted.
    if (!SSL_is_server(ssl))
        return;
    Handshake *handshake = static_cast<Handshake *>(SSL_get_ex_data(ssl, g_connectionIndex));
    if (!handshake) {
        // An object without a record is taken up only at a handshake's start, not halfway through.
        if (!(where & SSL_CB_HANDSHAKE_START))
            return;
        const Watcher *const watcher = static_cast<const Watcher *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), g_contextIndex));
        const std::shared_ptr<ZuConnectionRegistry> registry = watcher ? watcher->registry.lock() : nullptr;
        const int descriptor = SSL_get_fd(ssl);
        if (!registry || descriptor < 0)
            return;
        const std::uint64_t id = registry->handshakeBegun(descriptor);
        // An id of 0 means there is nothing to track, so no record is attached and later steps go
        // unreported.
        if (id == 0)
            return;
        handshake = new Handshake{registry, id};
        // When the record cannot be attached, FreeHandshake will never see it, so the registration
        // is undone here.
        if (SSL_set_ex_data(ssl, g_connectionIndex, handshake) != 1) {
            delete handshake;
            registry->handshakeGone(id);
        }
        return;
    }
    if (const std::shared_ptr<ZuConnectionRegistry> registry = handshake->registry.lock())
        registry->handshakeMoved(handshake->id, (where & SSL_CB_HANDSHAKE_DONE) != 0);
}

} // namespace

bool ZuTlsHandshakes::watch(const Ice::CommunicatorPtr &communicator,
                            const std::shared_ptr<ZuConnectionRegistry> &registry)
{
    Ice::PluginPtr plugin;
    try {
        plugin = communicator->getPluginManager()->getPlugin("IceSSL");
    } catch (const Ice::NotRegisteredException &) {
        return false;
    }
    const IceSSL::OpenSSL::PluginPtr openSsl = IceSSL::OpenSSL::PluginPtr::dynamicCast(plugin);
    SSL_CTX *const context = openSsl ? openSsl->getContext() : nullptr;
    if (!context)
        return false;
    // The ex data indexes belong to the whole process, so all watched contexts share one pair.
    static std::once_flag indexes;
    std::call_once(indexes, [] {
        g_contextIndex = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, FreeWatcher);
        g_connectionIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, FreeHandshake);
    });
    if (g_contextIndex < 0 || g_connectionIndex < 0)
        return false;
    // OpenSSL does not free a value that is replaced, so the Watcher of an earlier watch on this
    // context is deleted by hand.
    delete static_cast<Watcher *>(SSL_CTX_get_ex_data(context, g_contextIndex));
    Watcher *const watcher = new Watcher{registry};
    if (SSL_CTX_set_ex_data(context, g_contextIndex, watcher) != 1) {
        delete watcher;
        return false;
    }
    SSL_CTX_set_info_callback(context, Told);
    return true;
}

} // namespace zuicebounds
