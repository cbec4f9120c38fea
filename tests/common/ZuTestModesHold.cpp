/*
 * Clears two capability bits in the calling thread's effective set and restores them later. The
 * raw system calls act on the calling thread alone, so the object must be destroyed on the thread
 * that made it.
 */
#include "ZuTestModesHold.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zutest {

namespace {

constexpr unsigned OverrideBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread's capability sets (both 32-bit words); false when they cannot be read.
bool readSets(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeSets(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ZuTestModesHold::ZuTestModesHold()
{
    __user_cap_data_struct data[2] = {};
    if (!readSets(data))
        return;
    m_dropped = data[0].effective & OverrideBits;
    if (m_dropped != 0) {
        // The permitted set stays as it is; that is what lets the destructor raise the bits again.
        data[0].effective &= ~OverrideBits;
        if (!writeSets(data)) {
            m_dropped = 0;
            return;
        }
    }
    __user_cap_data_struct now[2] = {};
    // Read back from the kernel, so it is also true for a thread that never had these bits.
    m_held = readSets(now) && (now[0].effective & OverrideBits) == 0;
}

ZuTestModesHold::~ZuTestModesHold()
{
    if (m_dropped == 0)
        return;
    __user_cap_data_struct data[2] = {};
    if (readSets(data)) {
        data[0].effective |= m_dropped;
        writeSets(data);
    }
}

} // namespace zutest
