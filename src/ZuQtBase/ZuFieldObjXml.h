#pragma once

#include "zuqtbase_global.h"

#include <QString>

class ZuFieldsObject;

// Stores one record as an XML file under a named root element, and loads it back.
// Files are UTF-8 with the declaration "version='1.0' encoding='UTF-8'" and 4-space indentation.
class ZUQTBASE_EXPORT ZuFieldObjXml
{
public:
    // Fills object from the first top-level element named rootName. False when the file cannot be
    // opened or is not well-formed XML; the object is then unchanged. True also when no element
    // carries rootName (the object is then unchanged too).
    static bool loadFromXml(const QString &fileName, ZuFieldsObject &object, const QString &rootName);

    // Fills object from the document element, whatever its name. False when the file cannot be
    // opened or is not well-formed XML; the object is then unchanged.
    static bool loadFromXml(const QString &fileName, ZuFieldsObject &object);

    // Writes the record to a temporary file and renames it over fileName, so a failed or
    // interrupted save leaves the old file whole. False when anything fails.
    static bool saveToXml(const QString &fileName, const ZuFieldsObject &object, const QString &rootName);
};
