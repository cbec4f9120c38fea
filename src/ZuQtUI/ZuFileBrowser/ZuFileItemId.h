#pragma once

#include "zuqtui_global.h"

namespace zufile_browser {

// The ids by which the disk file manager names its folders and files towards the views. Every
// folder node and file record takes one when it is made; ids are never handed out twice in a
// process, so an id kept by a view after its item went can only be refused, never mistaken for
// another item. 0 is never an id.
class ZUQTUI_EXPORT ZuFileItemId
{
public:
    static unsigned long Next();
};

} // namespace zufile_browser
