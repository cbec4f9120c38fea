#pragma once

namespace zuboundstest {

// The child side of ZuBoundsTestServer: this test program again, started with the variable
// ServeVariable set, runs one server until its input is closed, then writes its log.
class ZuBoundsTestServing
{
public:
    // When this process is such a child: serves and answers its exit code; else -1.
    static int runIfAsked();

    static constexpr const char *ServeVariable = "ZU_BOUNDS_SERVER";
    // The descriptor limit a child server is started with, when set.
    static constexpr const char *DescriptorLimitVariable = "ZU_BOUNDS_DESCRIPTOR_LIMIT";
};

} // namespace zuboundstest
