/*
 * Wraps a listener in a new object that passes its reports on unchanged, and counts the living
 * wrappers in an atomic counter, so they may be created and deleted on different threads.
 */
#include "ZuForwardingTransListener.h"

#include <atomic>

namespace zudeployer {

namespace {

std::atomic<int> g_live{0};

} // namespace

ZuForwardingTransListener::ZuForwardingTransListener(zuft::IFileTransListener *target)
    : zuft::FileTransListenerT<>([target](std::shared_ptr<zuft::File> file, std::int64_t total,
                                          std::int64_t done, bool finished, bool failed) {
        // target is captured as a bare pointer, so it must not be null and must outlive this
        // forwarder.
        target->OnFileTransfer(std::move(file), total, done, finished, failed);
    })
{
    ++g_live;
}

ZuForwardingTransListener::~ZuForwardingTransListener()
{
    --g_live;
}

zuft::IFileTransListener *ZuForwardingTransListener::ForwardTo(zuft::IFileTransListener *target)
{
    return target ? new ZuForwardingTransListener(target) : nullptr;
}

int ZuForwardingTransListener::LiveCount()
{
    return g_live.load();
}

} // namespace zudeployer
