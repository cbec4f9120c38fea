#pragma once

#include "zuqtbase_global.h"

#include <QDomNode>
#include <QString>

class QtSoapType;

// A builder of the type factory: makes the item for one received element.
class ZUQTBASE_EXPORT QtSoapTypeConstructorBase
{
public:
    virtual ~QtSoapTypeConstructorBase();
    // A new item read from the node, owned by the caller, or null when it could not be read.
    virtual QtSoapType *createObject(QDomNode node) = 0;
    // Why the last createObject gave null.
    virtual QString errorString() const = 0;
};
