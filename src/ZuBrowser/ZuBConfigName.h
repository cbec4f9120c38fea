#pragma once

#include "zubrowser_global.h"

#include <QString>

// True only for a plain XML file name made of ASCII letters, digits, "_", "." and "-" and ending
// in ".xml" (the whole text, case-sensitive): no folder part, no other extension; and none of the
// updater's files ("config.xml", "web_config.xml", "download_config.xml", "replace_config.xml")
// or "browser.xml.option", in any letter case. Names that come from the configuration server are
// used as file names in the working folder only when this holds.
ZUBROWSER_EXPORT bool isPlainConfigName(const QString &name);
