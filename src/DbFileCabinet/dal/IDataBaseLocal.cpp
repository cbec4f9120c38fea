/*
 * Defines the table and column names of the local database in one place, beside the defaulted
 * special members.
 */
#include "IDataBaseLocal.h"

namespace file_browser {

// Static initialisers in other source files must not rely on these strings, since the order
// between files is not fixed.
const QString IDataBaseLocal::TableFile = QStringLiteral("dbf_File");
const QString IDataBaseLocal::FileDataField = QStringLiteral("FileData");
const QString IDataBaseLocal::TableTree = QStringLiteral("dbf_tree");
const QString IDataBaseLocal::TableFlow = QStringLiteral("e_FlowTable");
const QString IDataBaseLocal::TableTask = QStringLiteral("dbf_Task");

IDataBaseLocal::IDataBaseLocal() = default;
IDataBaseLocal::IDataBaseLocal(const IDataBaseLocal &other) = default;
IDataBaseLocal &IDataBaseLocal::operator=(const IDataBaseLocal &other) = default;
IDataBaseLocal::~IDataBaseLocal() = default;

} // namespace file_browser
