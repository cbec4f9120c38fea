#pragma once

#include "zuqtui_global.h"

#include <QDialog>
#include <QRect>
#include <QTimer>

// A dialog that wraps one content widget and behaves like a pop-up: it keeps itself on the
// screen, and once it has been the active window, it closes and deletes itself (with its
// content) as soon as it stops being active, telling its owner with dialogClosed() once.
class ZUQTUI_EXPORT ZuPopDialog : public QDialog
{
    Q_OBJECT

public:
    // Takes the content widget, laid out without margins, and resizes to width x height.
    ZuPopDialog(QWidget *content, int width, int height, QWidget *parent);
    explicit ZuPopDialog(QWidget *parent);
    ~ZuPopDialog() override;

    // With first false the dialog becomes a frameless dialog window; second is only stored.
    void setOptionset(bool first, bool second);
    // Shows and activates the dialog and starts watching its activation.
    void showAsActivityWindow();
    // Stores both rectangles and puts the dialog on the end rectangle.
    void setAnimation(const QRect &start, const QRect &end);

public slots:
    // A height of 28 per row plus 25, the width unchanged.
    void reSize(int column);
#if !defined(ZU_UPDATER_BUILD)
    // Widens the dialog from its left edge to w x h over 200 ms, moved up where its bottom
    // would leave the screen, then shows it like showAsActivityWindow().
    void resizeWithAnimation(int w, int h);
#endif
    // Accepts and deletes the dialog without dialogClosed().
    bool close();

signals:
    void dialogClosed();

protected slots:
    void checkActivity();

private:
    void initTimer();
    // Stops watching, accepts and schedules the deletion.
    void finish();

    QTimer m_activityTimer;
    QRect m_animationStart;
    QRect m_animationEnd;
    bool m_firstOption = false;
    bool m_secondOption = false;
    bool m_wasActive = false;
};
