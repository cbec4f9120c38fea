#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

// One page command of a sheet item: which element (TagID, "selector:name"), which property,
// and the value to set (PropertyValue, or the item's value when IsUseSheetValue).
class ZUBROWSER_EXPORT ZuBOSheetItemCmd : public ZuFieldsObject
{
public:
    ZuBOSheetItemCmd();
    ZuBOSheetItemCmd(const QString &tagId, const QString &propertyName, const QString &propertyValue,
                     bool isUseSheetValue);
    ~ZuBOSheetItemCmd() override;

    void LoopFields(FieldsLooper &looper) const override;

    QString tagID() const { return m_tagID; }
    QString propertyName() const { return m_propertyName; }
    QString propertyValue() const { return m_propertyValue; }
    bool isUseSheetValue() const { return m_isUseSheetValue; }
    void setAll(const QString &tagId, const QString &propertyName, const QString &propertyValue,
                bool isUseSheetValue);

private:
    QString m_tagID;
    QString m_propertyName;
    QString m_propertyValue;
    bool m_isUseSheetValue = false;
};
