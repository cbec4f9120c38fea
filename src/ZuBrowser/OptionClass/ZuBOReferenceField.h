#pragma once

#include "zubrowser_global.h"
#include "FieldsLooper.h"
#include "ZuFieldT.h"

#include <QUuid>

// A field naming another record by its identity (a site's ParentID, a sheet item's
// TransFromGuid), where the null QUuid means "none". None is written as an empty attribute, as
// the published option files have it, so that a file saved unchanged keeps its bytes; reading
// takes an empty or missing attribute, and the braced null identity, as none alike.
class ZUBROWSER_EXPORT ZuBOReferenceField : public ZuFieldT<QJsonObject, QString, QUuid>
{
public:
    ZuBOReferenceField(const QString &name, QUuid *value);

    // Hands the field of member to looper, as FieldsLooper::Visit does for other fields.
    static bool visit(FieldsLooper &looper, const QString &name, const QUuid &member);

    // The XML text: empty for none, else the braced identity.
    QString ToString() const override;
    Base *Clone() const override;
};
