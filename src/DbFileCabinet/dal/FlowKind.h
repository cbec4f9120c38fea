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

// A task's kind is stored and sent as its decimal number, like any integer field.
template <>
struct ZuFieldTraits<file_browser::FlowKind> : zufield_detail::IntegerTraits<file_browser::FlowKind, 1> {};
