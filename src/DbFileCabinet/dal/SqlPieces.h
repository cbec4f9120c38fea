#pragma once

#include "dbfilecabinet_global.h"
#include "FlowKind.h"

#include <QList>
#include <QString>

class ZuFieldsObject;

namespace file_browser {

// Pieces of the local database's statements. Only column names, table names and numbers made by
// the back end itself go into a statement's text; values are bound.
class DBFILECABINET_EXPORT SqlPieces
{
public:
    SqlPieces() = delete;

    // count times "?", joined by ","; empty for 0.
    static QString PlaceholderList(int count);
    // The kinds' decimal values joined by ",".
    static QString NumberList(const QList<FlowKind> &kinds);
    // The column of a member of the record: the name of the record's field bound to that member;
    // empty when no field is.
    static QString FieldNameOf(const ZuFieldsObject &record, const void *member);
};

} // namespace file_browser
