#pragma once

namespace zutest {

// While it lives, the calling thread is held to the permission bits of files and folders as an
// ordinary user is, also when the test runs as root: it takes the capabilities that let root
// read, write and search whatever the modes deny (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) out of
// the thread's effective set, and puts them back when it goes. Other threads keep theirs. So a
// file or folder of mode 000 cannot be opened by this thread for as long as it lives.
class ZuTestModesHold
{
public:
    ZuTestModesHold();
    ~ZuTestModesHold();
    ZuTestModesHold(const ZuTestModesHold &) = delete;
    ZuTestModesHold &operator=(const ZuTestModesHold &) = delete;

    // False when the thread may still override the modes (the system refused the change).
    bool isHeld() const { return m_held; }

private:
    unsigned m_dropped = 0;
    bool m_held = false;
};

} // namespace zutest
