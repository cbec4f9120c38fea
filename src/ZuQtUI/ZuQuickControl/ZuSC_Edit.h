#pragma once

#include "ZuASC_Object.h"

// Text field (kind "zusc_edit") whose text lives in the control. The QML field shows `text` and
// reports every change with qml_SetText; a line editor strips line breaks and reports Return.
class ZUQTUI_EXPORT ZuSC_Edit : public ZuASC_Object
{
    Q_OBJECT
    Q_PROPERTY(QString text READ getText NOTIFY qml_textChanged)

public:
    ZuSC_Edit();
    explicit ZuSC_Edit(int key);

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    // Sets the text from the program; byUser also raises textChangedByUser().
    void setText(const QString &text, bool byUser);
    QString getText() const { return m_text; }
    int getWidth() const { return m_width; }

    Q_INVOKABLE void qml_SetText(const QString &text, bool isLineEditor);
    Q_INVOKABLE void qml_SetWidth(int width);

signals:
    void textChangedByUser();
    void qml_textChanged();
    void returnClicked();

private:
    QString m_text;
    int m_width = 0;
};
