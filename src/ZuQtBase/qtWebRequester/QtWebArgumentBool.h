#pragma once

#include "IQtWebArgument.h"

// A boolean argument, written "true" or "false".
class ZUQTBASE_EXPORT QtWebArgumentBool : public IQtWebArgument
{
public:
    QtWebArgumentBool(const QString &key, bool value);
    ~QtWebArgumentBool() override;
    void AddToRequest(QtSoapMessage &request) const override;

private:
    bool m_value;
};
