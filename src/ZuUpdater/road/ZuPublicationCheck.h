#pragma once

#include <QString>

namespace zudeployer {
class ZuIConfig;
}

// What a published configuration must be before the road acts on it: of the published kind, with
// an update mode, every file name (zip children included) naming a place inside the install
// folder (the deployer's name check: relative, no "..", no link leading out) and none of the
// updater's own files (IsUpdatersOwn), every file with an MD5 (the only check of what arrives),
// and no two file names that differ only in letter case (they would name one file where names
// are compared that way). A refusal is logged with its reason; a publication with one refused
// file is refused whole.
class ZuPublicationCheck
{
public:
    static bool IsAcceptable(const zudeployer::ZuIConfig &published, const QString &installFolder);

    // Whether name (relative to the install folder) is one of the files that guard the updater
    // and are the installation's, never a publisher's: the settings "ZuUpdater.ini", the
    // configuration "config.xml" and the records "web_config.xml", "download_config.xml" and
    // "replace_config.xml", and the folders "certs" (the authorities and the client's pair) and
    // "update_download_files" with everything in them. Compared as the system may: letter case
    // aside, "\" as a separator, "." parts and repeated separators dropped, and the dots and
    // spaces that end a part ignored. The updater program itself and its libraries are not
    // among them: an update may replace them.
    static bool IsUpdatersOwn(const QString &name);
};
