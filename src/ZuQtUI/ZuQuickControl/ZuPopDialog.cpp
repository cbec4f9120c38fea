/*
 * Implements a pop-up that closes when it loses activation. Showing it through
 * showAsActivityWindow starts a timer that polls the window state; the first active poll arms the
 * dialog, and a later inactive one emits dialogClosed and finishes it. Both that path and close()
 * end in finish(), which deletes the dialog, so it has to be created with new.
 */
#include "ZuPopDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScreen>

ZuPopDialog::ZuPopDialog(QWidget *content, int width, int height, QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of the dialog, so the two are destroyed together.
    if (content)
        layout->addWidget(content);
    resize(width, height);
    initTimer();
}

ZuPopDialog::ZuPopDialog(QWidget *parent)
    : QDialog(parent)
{
    setMinimumSize(100, 100);
    initTimer();
}

ZuPopDialog::~ZuPopDialog() = default;

void ZuPopDialog::initTimer()
{
    m_activityTimer.setInterval(10);
    connect(&m_activityTimer, &QTimer::timeout, this, &ZuPopDialog::checkActivity);
}

void ZuPopDialog::setOptionset(bool first, bool second)
{
    m_firstOption = first;
    m_secondOption = second;
    // Changing the flags hides a window that is already visible, so this belongs before showing.
    // With first true the flags stay untouched.
    if (!first)
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void ZuPopDialog::showAsActivityWindow()
{
    show();
    activateWindow();
    m_activityTimer.start();
}

void ZuPopDialog::setAnimation(const QRect &start, const QRect &end)
{
    m_animationStart = start;
    m_animationEnd = end;
    // No animation runs here; the dialog goes straight to the end rectangle.
    resize(end.size());
    move(end.topLeft());
}

void ZuPopDialog::reSize(int column)
{
    // The argument counts rows: 3 gives a height of 28 * 3 + 25 = 109.
    resize(width(), 28 * column + 25);
}

#if !defined(ZU_UPDATER_BUILD)
void ZuPopDialog::resizeWithAnimation(int w, int h)
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int availableHeight = screen ? screen->availableGeometry().height() : 0;
    int top = y();
    // With 1040 available, top 900 and h 300, the sum 1200 is too large and top becomes 740. A
    // dialog taller than the available height starts at 0.
    if (availableHeight < top + h)
        top = qMax(0, availableHeight - h);

    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::Linear);
    // Only the width grows, from 1 to w; position and height are final from the start.
    animation->setStartValue(QRect(x(), top, 1, h));
    animation->setEndValue(QRect(x(), top, w, h));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    showAsActivityWindow();
}
#endif

bool ZuPopDialog::close()
{
    finish();
    return true;
}

void ZuPopDialog::finish()
{
    m_activityTimer.stop();
    accept();
    // Deletion waits for the event loop, so the slot or signal that led here can still return
    // through a living object.
    deleteLater();
}

void ZuPopDialog::checkActivity()
{
    // A window manager activates a new window late (and without one it never does), so only a
    // dialog that has been active closes when it stops being so.
    if (isActiveWindow()) {
        m_wasActive = true;
        return;
    }
    if (!m_wasActive)
        return;
    // Stopped before the signal, so that a receiver running its own event loop cannot trigger a
    // second poll and a second dialogClosed.
    m_activityTimer.stop();
    emit dialogClosed();
    finish();
}
