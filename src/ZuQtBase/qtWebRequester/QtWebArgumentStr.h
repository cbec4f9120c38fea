#pragma once

#include "IQtWebArgument.h"

// A string argument, written as its text (escaped by the XML writer).
class ZUQTBASE_EXPORT QtWebArgumentStr : public IQtWebArgument
{
public:
    QtWebArgumentStr(const QString &key, const QString &value);
    ~QtWebArgumentStr() override;
    void AddToRequest(QtSoapMessage &request) const override;

private:
    QString m_value;
};
