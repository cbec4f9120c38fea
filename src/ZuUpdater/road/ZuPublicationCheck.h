#pragma once

#include <QString>

namespace zudeployer {
class ZuIConfig;
}

// What a published configuration must be before the road acts on it: of the published kind, with
// an update mode, every file name (zip children included) naming a place inside the install
// folder (the deployer's name check: relative, no "..", no link leading out), every file with an
// MD5 (the only check of what arrives), and no two file names that differ only in letter case
// (they would name one file where names are compared that way). A refusal is logged with its
// reason.
class ZuPublicationCheck
{
public:
    static bool IsAcceptable(const zudeployer::ZuIConfig &published, const QString &installFolder);
};
