#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

#include <QObject>

// One choice of a drop-down or radio item: Value is stored and put into the page, Title shown.
class ZUBROWSER_EXPORT ZuBOComboxItem : public QObject, public ZuFieldsObject
{
    Q_OBJECT

public:
    ZuBOComboxItem();
    ZuBOComboxItem(const QString &value, const QString &title);
    ~ZuBOComboxItem() override;

    void LoopFields(FieldsLooper &looper) const override;

    QString value() const { return m_value; }
    QString title() const { return m_title; }
    void setValue(const QString &value) { m_value = value; }
    void setTitle(const QString &title) { m_title = title; }

private:
    QString m_value;
    QString m_title;
};
