#pragma once

#include "zuconfiguration_global.h"

#include <QString>

class ZuFieldsObject;

namespace zuconfiguration {

// The documents of the configuration elements: one XML file per element (UTF-8, the declaration
// "version='1.0' encoding='UTF-8'", 4-space indentation). Every element is read by the same
// procedure, whatever the name of the root element; writers differ only in that name.
class ZUCONFIGURATION_EXPORT ZuElementDocument
{
public:
    // Fills element from the document's root element, behind what its lists already hold. False
    // when the file cannot be opened or does not parse; the element is then unchanged.
    static bool Load(const QString &path, ZuFieldsObject &element);

    // Writes the element under a root element named rootName. The file is replaced as a whole,
    // so a failed or interrupted store leaves the old file. False when it cannot be written (a
    // folder that does not exist, for one).
    static bool Store(const QString &path, const ZuFieldsObject &element, const QString &rootName);
};

} // namespace zuconfiguration
