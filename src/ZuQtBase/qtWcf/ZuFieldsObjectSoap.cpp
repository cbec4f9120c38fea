// The SOAP form of records: one .NET-model simple item per field.
#include "ZuFieldsObject.h"
#include "QtSoapSimpleType.h"
#include "QtSoapStruct.h"

#include <algorithm>

void ZuFieldsObject::ToQtSoapStruct(QtSoapStruct &target, const QString &prefix) const
{
    QList<ZuFieldPtr> fields = Fields();
    // Data contracts expect their members in ordinal (UTF-16 code unit) order of the names.
    std::stable_sort(fields.begin(), fields.end(), [](const ZuFieldPtr &a, const ZuFieldPtr &b) {
        return a->GetName() < b->GetName();
    });
    for (const ZuFieldPtr &field : fields) {
        auto *item = new QtSoapSimpleType(QtSoapQName(prefix + field->GetName()), field->ToSoapString());
        item->setDotnetModel(true);
        target.insert(item);
    }
}

void ZuFieldsObject::FromQtSoapStruct(const QtSoapStruct &source)
{
    forEachField([&source](FieldsLooper::Field &field) { field.FromString(source[field.GetName()].toString()); });
}
