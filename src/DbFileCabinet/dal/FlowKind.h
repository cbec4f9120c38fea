#pragma once

#include "ZuFieldTraits.h"

namespace file_browser {

// The step of work a stored task asks for; the successors of each kind are in FlowOperations.
// FlowEnd marks that no step follows and is the kind of a default task. Any int may be stored in
// a task row, so the enumeration has a fixed int base.
enum FlowKind : int {
    LocalChanged = 0,   // a working copy was added or replaced (never stored)
    DeleteChain = 1,    // head of the deletion chain (never stored)
    DiskToLocalDb = 2,  // store the working copy in the local database
    UploadRequest = 3,  // the user submitted the file
    Upload = 4,         // send the stored content to the file server
    DeleteRequest = 5,  // step of the deletion chain (never stored)
    WebDelete = 6,      // delete the file's records in the remote database
    WebChanged = 7,     // the web scan found a newer remote file (never stored)
    WebDeleted = 8,     // the web scan found a file deleted remotely (never stored)
    WebToLocal = 9,     // write the remote record into the local database
    Download = 10,      // fetch the content from the file server
    LocalDbToDisk = 11, // write the stored content out as the working copy
    LocalDelete = 12,   // delete the local record of a file deleted remotely
    LocalDeleted = 13,  // rest state after LocalDelete
    Warning = 14,       // a change the user has not acknowledged yet
    FlowEnd = 15        // no step follows
};

} // namespace file_browser

// A task's kind is stored and sent as its decimal number, like an int field, and read back as any
// int (an enumeration has no numeric limits of its own to check a value against).
template <>
struct ZuFieldTraits<file_browser::FlowKind>
{
    using IntTraits = ZuFieldTraits<int>;
    static QString ToString(file_browser::FlowKind v) { return IntTraits::ToString(int(v)); }
    static QString ToQuoteString(file_browser::FlowKind v) { return IntTraits::ToQuoteString(int(v)); }
    static QString ToSoapString(file_browser::FlowKind v) { return IntTraits::ToSoapString(int(v)); }
    static void FromString(const QString &text, file_browser::FlowKind &v)
    {
        int value = 0;
        IntTraits::FromString(text, value);
        v = file_browser::FlowKind(value);
    }
    static bool IsEqual(file_browser::FlowKind a, file_browser::FlowKind b) { return a == b; }
    static int Type() { return IntTraits::Type(); }
};
