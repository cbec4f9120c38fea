#include "ZuMessageClaims.h"

#include <openssl/ssl.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

// The library is built into several of the suite's shared libraries, and a process may load more
// than one of them: the definitions below are exported from each, and the first one in the
// process's lookup order takes the place of the C library's and OpenSSL's. Its notes are the ones
// every copy reads, through the one zu_ice_bounds_read_note the process finds first too.
#define ZU_ICE_BOUNDS_HOOK extern "C" __attribute__((visibility("default")))

namespace {

// Where the bytes the latest noted read of this thread returned end, and which transport read
// them.
struct ReadNote
{
    const unsigned char *end = nullptr;
    int transport = -1;
    int descriptor = -1;
};

thread_local ReadNote t_note;

template <typename Function>
Function Next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

ZU_ICE_BOUNDS_HOOK ReadNote *zu_ice_bounds_read_note()
{
    return &t_note;
}

ZU_ICE_BOUNDS_HOOK ssize_t recv(int descriptor, void *buffer, size_t length, int flags)
{
    typedef ssize_t (*Recv)(int, void *, size_t, int);
    static const Recv next = Next<Recv>("recv");
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    const ssize_t got = next(descriptor, buffer, length, flags);
    if (got > 0 && (flags & MSG_PEEK) == 0) {
        t_note.end = static_cast<const unsigned char *>(buffer) + got;
        t_note.transport = int(zuicebounds::ZuMessageClaims::Transport::Tcp);
        t_note.descriptor = descriptor;
    }
    return got;
}

ZU_ICE_BOUNDS_HOOK int SSL_read(SSL *ssl, void *buffer, int length)
{
    typedef int (*SslRead)(SSL *, void *, int);
    static const SslRead next = Next<SslRead>("SSL_read");
    if (!next)
        return -1;
    const int got = next(ssl, buffer, length);
    if (got > 0) {
        t_note.end = static_cast<const unsigned char *>(buffer) + got;
        t_note.transport = int(zuicebounds::ZuMessageClaims::Transport::Tls);
        t_note.descriptor = SSL_get_fd(ssl);
    }
    return got;
}

namespace zuicebounds {

namespace {

typedef ReadNote *(*NoteOf)();

// The object a symbol of the process comes from, or null.
const void *ObjectOf(const void *symbol)
{
    Dl_info info{};
    return symbol && ::dladdr(symbol, &info) != 0 ? info.dli_fbase : nullptr;
}

struct Hooks
{
    NoteOf noteOf = nullptr;
    bool tcp = false;
    bool tls = false;

    Hooks()
    {
        // The copy the process finds first, and whether it is also where the process's recv and
        // SSL_read come from (another object defining them first would leave Ice's reads unseen).
        noteOf = reinterpret_cast<NoteOf>(::dlsym(RTLD_DEFAULT, "zu_ice_bounds_read_note"));
        const void *own = ObjectOf(reinterpret_cast<const void *>(noteOf));
        tcp = own && ObjectOf(::dlsym(RTLD_DEFAULT, "recv")) == own;
        tls = own && ObjectOf(::dlsym(RTLD_DEFAULT, "SSL_read")) == own;
    }
};

const Hooks &TheHooks()
{
    static const Hooks hooks;
    return hooks;
}

} // namespace

bool ZuMessageClaims::watches(Transport transport)
{
    const Hooks &hooks = TheHooks();
    return transport == Transport::Tcp ? hooks.tcp : hooks.tls;
}

bool ZuMessageClaims::takeHeader(Transport transport, Header *header, int *descriptor)
{
    const Hooks &hooks = TheHooks();
    if (!hooks.noteOf || !watches(transport))
        return false;
    ReadNote &note = *hooks.noteOf();
    const ReadNote taken = note;
    note = ReadNote();
    if (!taken.end || taken.transport != int(transport))
        return false;
    *descriptor = taken.descriptor;
    return parse(taken.end - HeaderBytes, header);
}

void ZuMessageClaims::forget()
{
    const Hooks &hooks = TheHooks();
    if (hooks.noteOf)
        *hooks.noteOf() = ReadNote();
}

bool ZuMessageClaims::parse(const unsigned char *bytes, Header *header)
{
    // The magic, protocol and encoding 1.x, a message type Ice knows (request, batch request,
    // reply, validation or close) and a compression flag it knows (0 and 1: not compressed, 2:
    // compressed).
    if (std::memcmp(bytes, "IceP", 4) != 0 || bytes[4] != 1 || bytes[6] != 1 || bytes[8] > 4 || bytes[9] > 2)
        return false;
    const std::uint32_t size = std::uint32_t(bytes[10]) | std::uint32_t(bytes[11]) << 8
                               | std::uint32_t(bytes[12]) << 16 | std::uint32_t(bytes[13]) << 24;
    // Ice refuses a size below a header's, or one its int cannot hold.
    if (size < std::uint32_t(HeaderBytes) || size > 0x7fffffffu)
        return false;
    header->claim = std::int64_t(size);
    header->compressed = bytes[9] == 2;
    return true;
}

} // namespace zuicebounds
