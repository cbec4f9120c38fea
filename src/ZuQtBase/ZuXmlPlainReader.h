#pragma once

#include "zuqtbase_global.h"

class QByteArray;
class QDomDocument;

// Reads a plain XML document, the kind the records' files are, into a QDomDocument: the very
// nodes QDom's own reader makes of it (QDomDocument::setContent without namespace processing),
// several times faster. A plain document is UTF-8: an optional declaration
// <?xml version="1.0" encoding="UTF-8"?> (or the same in single quotes), then one element, its
// attributes and child elements, and white space between them (space, tab, line feed, carriage
// return).
//
// Anything else is declined and left to QDom: comments, processing instructions, CDATA sections,
// a document type, text other than white space, other declarations, names other than ASCII
// letters, digits, "_", "-" and "." (so no namespace prefix) or beginning with "xml", references
// other than the five predefined entities and character references to tab, line feed, carriage
// return or a character of U+0020 to U+FFFD outside the surrogates, bytes that are not UTF-8,
// a byte-order mark, U+FFFE, U+FFFF, the other control characters, attributes not set apart by white space,
// elements nested more than 256 deep, and anything QDom would refuse. A caller that reads every
// declined document with QDom gets the same document in every case.
class ZUQTBASE_EXPORT ZuXmlPlainReader
{
public:
    // Fills document with the nodes of data; false when data is not a plain document (document
    // is then to be thrown away).
    static bool read(const QByteArray &data, QDomDocument &document);
};
