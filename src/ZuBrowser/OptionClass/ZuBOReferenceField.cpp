/*
 * Binds a QUuid member to a named field for one looper call, with a text form that leaves out the
 * null identity.
 */
#include "ZuBOReferenceField.h"

ZuBOReferenceField::ZuBOReferenceField(const QString &name, QUuid *value)
    : ZuFieldT(name, value)
{
}

bool ZuBOReferenceField::visit(FieldsLooper &looper, const QString &name, const QUuid &member)
{
    // A looper that reads fills the member through this pointer, hence the cast.
    ZuBOReferenceField field(name, const_cast<QUuid *>(&member));
    return looper.OnFieldInPlace(field);
}

QString ZuBOReferenceField::ToString() const
{
    return m_value->isNull() ? QString() : ZuFieldT::ToString();
}

ZuBOReferenceField::Base *ZuBOReferenceField::Clone() const
{
    return new ZuBOReferenceField(GetName(), m_value);
}
