#pragma once

namespace zufile_browser {

// How a file row shows to a filler: the "new" marker, the delete button, and a progress bar at
// done / total (0 when total is 0 or less).
struct ZuFileFillStatus
{
    ZuFileFillStatus(bool isWarning, bool canDel, bool hasProgress, long total, long done)
        : isWarning(isWarning)
        , canDel(canDel)
        , hasProgress(hasProgress)
        , total(total)
        , done(done)
    {
    }

    bool isWarning;
    bool canDel;
    bool hasProgress;
    long total;
    long done;
};

} // namespace zufile_browser
