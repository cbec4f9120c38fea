#pragma once

#include "ZuFieldsObject.h"
#include "zudeployer_global.h"

#include <QList>
#include <QString>

namespace zudeployer {

class ZuICommand;
class ZuIFile;
class ZuIFileTransfer;
class ZuIStartup;
class ZuIUpdate;

// The record of a configuration: five fields, and what it owns outside the field loop (the three
// modes, the command lists and the top-level files).
class ZUDEPLOYER_EXPORT ConfigData : public ZuFieldsObject
{
public:
    ConfigData();
    // A deep copy: modes, commands and files cloned.
    ConfigData(const ConfigData &other);
    ConfigData &operator=(const ConfigData &other) = delete;
    ~ConfigData() override;

    // configversion, webConfigKind, pauseUpdate, showAdvantage, projectname.
    void LoopFields(FieldsLooper &looper) const override;

    // Destroys the modes, commands and files, empties projectname and clears pauseUpdate.
    void ClearContent();
    // Takes over other's modes (destroying those they replace) and appends other's lists to
    // these, leaving other without any; the fields stay as they are.
    void TakeContentOf(ConfigData &other);

    // Written back by a const store, hence mutable.
    mutable long configVersion = 0;
    long webConfigKind = 1;
    bool pauseUpdate = false;
    bool showAdvantage = true;
    QString projectName;

    ZuIStartup *startup = nullptr;
    ZuIUpdate *update = nullptr;
    ZuIFileTransfer *transfer = nullptr;
    QList<ZuICommand *> beforeCommands;
    QList<ZuICommand *> afterCommands;
    QList<ZuIFile *> files;
};

} // namespace zudeployer
