#pragma once

#include "dbfilecabinet_global.h"

namespace file_browser {

class DBFile;
class IDataBase;

// RightCode is a file record's revision: the copy with the greater value is the newer one, and
// the web scan fetches a remote record only when its RightCode is above the local one. The local
// database raises it by one on every update that does not set it (a change made here that has
// not reached the server yet). A record the cabinet writes to the server carries the next
// revision (NextRevision), so that the other side fetches the change also from a server that
// keeps RightCode as it is sent; the server may raise it further. The record is then stored here
// with the RightCode the server holds for it (AsHeldByServer), so that this side is never ahead
// of the server (it would not fetch the next change) nor behind it (it would fetch its own).
DBFILECABINET_EXPORT DBFile NextRevision(const DBFile &record);
// sent with the RightCode the server holds now, when the server's record equals sent in every
// other field; otherwise (changed meanwhile by another side, gone, or not to be read) sent as it is.
DBFILECABINET_EXPORT DBFile AsHeldByServer(const IDataBase &web, const DBFile &sent);

} // namespace file_browser
