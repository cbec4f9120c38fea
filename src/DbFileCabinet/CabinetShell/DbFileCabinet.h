#pragma once

#include "dbfilecabinet_global.h"

// The library's named class. It carries no behaviour: hosts use DbFileCabinetWidget.
class DBFILECABINET_EXPORT DbFileCabinet
{
public:
    DbFileCabinet();
    DbFileCabinet(const DbFileCabinet &other);
    ~DbFileCabinet();
    DbFileCabinet &operator=(const DbFileCabinet &other);
};
