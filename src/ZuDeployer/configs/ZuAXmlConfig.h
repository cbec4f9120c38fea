#pragma once

#include "ZuAConfig.h"
#include "zudeployer_global.h"

class QDomElement;

namespace zudeployer {

// A configuration stored as one XML document: root "ConfigInfo" with the record's fields as
// attributes, then "StartupMode", "UpdateMode" and "TransferMode" (each when set), and always
// "BeforeCommands", "AfterCommands" and "Files". Every object is written by its own record, and
// read back as the class that its kind attribute names. Reading and writing one path never
// overlap (one lock list for the library).
class ZUDEPLOYER_EXPORT ZuAXmlConfig : public ZuAConfig
{
public:
    ZuAXmlConfig();
    ZuAXmlConfig(const ZuAXmlConfig &other);
    ~ZuAXmlConfig() override;

    // Writes the document (UTF-8, indented by 4) through a temporary file that replaces path
    // only when it is complete, creating path's folder first; false when it cannot be written,
    // the old file then unchanged.
    bool StoreToFile(const QString &path) const;
    // Reads the document at path and adds what it holds: the fields, the modes it names
    // (replacing those held) and its commands and files (appended). False when the file cannot
    // be opened or parsed, or a kind names no class (with a log line): the configuration is then
    // unchanged. Elements of other names and nodes that are no elements are skipped.
    bool LoadFromFile(const QString &path);

private:
    static bool ReadSection(const QDomElement &section, ConfigData &read);
};

} // namespace zudeployer
