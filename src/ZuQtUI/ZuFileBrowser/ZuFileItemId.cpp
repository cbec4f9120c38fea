/*
 * Counts ids up from 1 in one atomic shared by all threads.
 */
#include "ZuFileItemId.h"

#include <atomic>

namespace zufile_browser {

unsigned long ZuFileItemId::Next()
{
    static std::atomic<unsigned long> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace zufile_browser
