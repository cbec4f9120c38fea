#include "ZuFieldsObject.h"

// The SOAP form of records belongs to the SOAP layer (qtWcf), which replaces these.
void ZuFieldsObject::ToQtSoapStruct(QtSoapStruct &, const QString &) const
{
}

void ZuFieldsObject::FromQtSoapStruct(const QtSoapStruct &)
{
}
