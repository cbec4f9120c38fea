#pragma once

#include <QStringList>

namespace zudeployer {
class ZuIConfig;
class ZuIFile;
}

// What the publication being installed (the live one) says about files that the update records
// hold. The records of finished downloads and replacements survive a failed run by design, and the
// publication may change before the next run: a file downloaded or copied for an abandoned
// publication is never installed, nor taken as installed, unless the live publication lists it
// with the same kind, version and MD5.
class ZuLivePublication
{
public:
    // True when published lists a file of file's name (letter case aside) of the same kind and
    // version with the same MD5 (letter case aside; an empty MD5 matches nothing), and, for a
    // zip, the same holds for every file below it.
    static bool Lists(const zudeployer::ZuIConfig &published, const zudeployer::ZuIFile &file);

    // Takes every top-level file that published does not list out of record (and destroys it),
    // each with a log line, and returns the names of those files and of every file below them.
    static QStringList StrikeUnlisted(const zudeployer::ZuIConfig &published, zudeployer::ZuIConfig &record,
                                      const char *recordName);
};
