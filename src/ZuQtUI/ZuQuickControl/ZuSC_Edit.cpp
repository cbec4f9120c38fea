/*
 * Keeps the field's text and signals only real differences, so a text echoed back by QML ends the
 * exchange. Program and line editor share setText(); a multi-line editor stores its text without
 * textChangedByUser().
 */
#include "ZuSC_Edit.h"

ZuSC_Edit::ZuSC_Edit()
    : ZuSC_Edit(-1)
{
}

ZuSC_Edit::ZuSC_Edit(int key)
    : ZuASC_Object(key)
{
}

QString ZuSC_Edit::getControlKind() const
{
    return QStringLiteral("zusc_edit");
}

ZuASC_Object *ZuSC_Edit::createNew(int key) const
{
    return new ZuSC_Edit(key);
}

void ZuSC_Edit::setText(const QString &text, bool byUser)
{
    if (text == m_text)
        return;
    m_text = text;
    if (byUser)
        emit textChangedByUser();
    emit qml_textChanged();
}

void ZuSC_Edit::qml_SetText(const QString &text, bool isLineEditor)
{
    if (!isLineEditor) {
        if (text != m_text) {
            m_text = text;
            emit qml_textChanged();
        }
        return;
    }
    // "ab\n" is stored as "ab" and then reported as Return, even when the stored text was already
    // "ab".
    QString clean = text;
    clean.remove(QLatin1Char('\n'));
    setText(clean, true);
    if (text.indexOf(QLatin1Char('\n')) > 0)
        emit returnClicked();
}

void ZuSC_Edit::qml_SetWidth(int width)
{
    m_width = width;
}
