#pragma once

#include "FileServerAddress.h"
#include "WebServiceAddress.h"

#include <QString>

class IFileTransferListener;
class IRightCheck;

namespace file_browser {

// What the host hands the cabinet when it makes it; copied by value.
struct InitParam
{
    // The identity under which the cabinet works on the server; the reading side's database
    // file is named after both.
    QString userId;
    QString moduleId;
    // The SOAP service of the remote database.
    zuft::WebServiceAddress webService;
    // The Ice file server of the transfers.
    zuft::FileServerAddress fileServer;
    // An empty cabinet database that the reading side copies when its own file is missing.
    QString templateMdbPath;
    // The writing side's database file (the reading side makes its own path).
    QString mdbPath;
    // The change listener; the file manager takes it over and deletes it.
    IFileTransferListener *listener = nullptr;
    // The rights hook, or null for the defaults; the file manager takes it over and deletes it.
    IRightCheck *rightCheck = nullptr;
    // true: the reading side; false: the writing side.
    bool isReader = false;
    // Width of the folder tree pane.
    int treeWidth = 0;
    int iconSize = 0;
    // The largest disk file, in bytes, the widget adds or takes as a replacement.
    qint64 maxFileSize = 0;
};

} // namespace file_browser
