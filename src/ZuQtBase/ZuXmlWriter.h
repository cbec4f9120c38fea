#pragma once

#include "zuqtbase_global.h"

#include <QByteArray>

class QDomDocument;
class ZuXmlAttributeOrder;

// Writes a DOM document as UTF-8 text, byte for byte as QDomDocument::save writes it to a UTF-8
// text stream with QDomNode::EncodingFromTextStream (declaration, indentation, escapes), except
// for two things:
// - the order of each element's attributes: QDom's follows a hash and changes from process to
//   process; here the names noted for the element in order come first, in that order, then any
//   others by name. So a document of the same content gives the same bytes in every run.
// - characters that XML 1.0 cannot carry in any form (in attribute values and text the controls
//   other than tab, line feed and carriage return; U+FFFE, U+FFFF and unpaired surrogates) are
//   written as U+FFFD. QDom writes them as they are (an unpaired surrogate as "?"), and a file
//   holding U+FFFE or U+FFFF does not even load into QDom again.
//
// Documents made of elements, attributes without a namespace, text and an "xml" declaration are
// written this way (the records' files are); any other document is written by QDom itself.
class ZUQTBASE_EXPORT ZuXmlWriter
{
public:
    static QByteArray write(const QDomDocument &document, int indent, const ZuXmlAttributeOrder *order = nullptr);
};
