#pragma once

#include "dbfilecabinet_global.h"

#include <QString>
#include <QStringList>

namespace file_browser {

// The tables of a cabinet database file ("dbf_File", "dbf_tree", "e_FlowTable"), as written in
// CabinetSchema.sql beside this file. Hosts and tests make the template database that the
// reading side copies with it.
class DBFILECABINET_EXPORT CabinetSchema
{
public:
    CabinetSchema() = delete;

    // The create statements, one per table.
    static QStringList Statements();
    // Makes a new database file at path holding the empty tables; false (with the driver's text
    // in errorText) when the file exists already or a statement fails.
    static bool CreateDatabaseFile(const QString &path, QString *errorText = nullptr);
};

} // namespace file_browser
