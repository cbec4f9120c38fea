#pragma once

namespace zuft {

// Outcome of a device write or read. The numbers are those of the wire enum zResult and are
// converted by number.
enum Result
{
    ResultOk = 0,
    // write: not begun, or the verify text differs; read: the file is missing.
    ResultFail = 1,
    // Exists on the wire, produced by no device; every caller treats it as a failure.
    ResultReserved = 2,
    // write: the block's offset differs from the bytes already stored; resynchronise from
    // GetWritedSize.
    ResultOffsetMismatch = 3
};

} // namespace zuft
