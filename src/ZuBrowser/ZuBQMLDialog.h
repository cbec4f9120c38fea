#pragma once

#include "zubrowser_global.h"

#include <QDialog>
#include <QRect>

// A dialog that frames one widget (a question, a menu, the favourites window) at a fixed size.
// It owns the widget from construction on. placeAt puts it on its target rectangle, the start
// rectangle (where it grows from) is kept for the caller.
class ZUBROWSER_EXPORT ZuBQMLDialog : public QDialog
{
    Q_OBJECT

public:
    // content becomes the dialog's child, laid out without margins; the size is fixed to
    // width x height.
    ZuBQMLDialog(QWidget *content, int width, int height, QWidget *parent = nullptr);
    ~ZuBQMLDialog() override;

    // With framed false the dialog becomes a frameless dialog window; with true its window flags
    // stay. The second flag is only stored.
    void setOptionset(bool framed, bool second);
    bool isFramedOption() const { return m_framed; }
    bool secondOption() const { return m_second; }

    // Keeps both rectangles, fixes the size to that of to and moves the dialog to its top-left.
    void placeAt(const QRect &from, const QRect &to);
    QRect startRect() const { return m_from; }
    QRect targetRect() const { return m_to; }

    QWidget *content() const { return m_content; }

private:
    void fixSize(const QSize &size);

    QRect m_from;
    QRect m_to;
    bool m_framed = false;
    bool m_second = false;
    QWidget *m_content;
};
