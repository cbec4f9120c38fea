#pragma once

namespace zufile_browser {

// The size of one running transfer: total and done, in bytes.
struct ZuFileFillSize
{
    ZuFileFillSize(long total = 0, long done = 0)
        : total(total)
        , done(done)
    {
    }

    // done / total; 0 when total is 0 or less.
    double GetProcess() const { return total > 0 ? double(done) / double(total) : 0.0; }

    long total;
    long done;
};

} // namespace zufile_browser
