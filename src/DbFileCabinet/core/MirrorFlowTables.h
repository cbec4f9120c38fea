#pragma once

#include "dbfilecabinet_global.h"

#include <QUuid>

namespace file_browser {

class DBFile;
class IDataBase;

// Makes target's history of the file (or folder) id hold the entries of source's, by key: entries
// only source has are inserted into target, entries only target has are deleted from it; entries
// on both sides are left as they are. A source list holding an entry without a key or of another
// parent than id is no history of id, and neither is a reply either database refused
// (ZuRefusedReplyException): nothing is changed, the refusal is logged and the answer is false,
// so that only this file's step fails. Any other failed call of either database (one that could
// not be made or answered) throws (ZuDBException) before anything is changed.
DBFILECABINET_EXPORT bool MirrorFlowTables(const IDataBase &source, const IDataBase &target, const QUuid &id);

// Whether a record from the remote database can be taken into the cabinet: it has a key and an
// extension that is safe in a file name. Logs a refused record.
DBFILECABINET_EXPORT bool IsAcceptableWebRecord(const DBFile &record);

} // namespace file_browser
