#pragma once

#include "dbfilecabinet_global.h"

// The host's hook on which actions a file allows, decided from its FlowStatus. The file manager
// takes it over and deletes it; without one it applies its own defaults.
class DBFILECABINET_EXPORT IRightCheck
{
public:
    IRightCheck();
    IRightCheck(const IRightCheck &other);
    IRightCheck &operator=(const IRightCheck &other);
    virtual ~IRightCheck();

    // Reading side: may the file be returned (default: status 2).
    virtual bool CheckGoback(int flowStatus) = 0;
    // Writing side: may the file be replaced from disk, and submitted with all files (default:
    // status 0 or -1).
    virtual bool CheckModify(int flowStatus) = 0;
    // Writing side: is the submit action offered (default: status 0 or -1).
    virtual bool CheckUpload(int flowStatus) = 0;
    // Writing side: is the delete action offered (default: status 0 or -1).
    virtual bool CheckDelete(int flowStatus) = 0;
};
