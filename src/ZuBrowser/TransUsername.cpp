#include "TransUsername.h"
#include "ZuBSettings.h"
#include "ZuWebPage.h"

#include "ZuJsString.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include <memory>

namespace {

// Deletes the converter at exit only while Qt's widgets can still go; after the application
// object it is left to the process's end.
struct InstanceHolder
{
    std::unique_ptr<TransUsername> converter;
    ~InstanceHolder()
    {
        if (!QApplication::instance())
            (void)converter.release();
    }
};

InstanceHolder &holder()
{
    static InstanceHolder instance;
    return instance;
}

// Runs a nested event loop until the signal or the time-out.
template <typename Sender, typename Signal>
void waitFor(const Sender *sender, Signal signal, int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the page gets its whole wait.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
    timer.stop();
}

// The first piece of text before separator (the whole text without one).
QString before(const QString &text, const QString &separator)
{
    return text.split(separator).first();
}

} // namespace

TransUsername &TransUsername::instance()
{
    auto &converter = holder().converter;
    if (!converter)
        converter = std::make_unique<TransUsername>(QUrl(ZuBSettings().katakanaUrl()));
    return *converter;
}

void TransUsername::destroyInstance()
{
    holder().converter.reset();
}

TransUsername::TransUsername(const QUrl &page, QWidget *parent)
    : QWidget(parent)
    , m_view(new QWebView(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_view);
    auto *webPage = new ZuWebPage(m_view);
    webPage->settings()->setAttribute(QWebSettings::AutoLoadImages, false);
    m_view->setPage(webPage);
    connect(m_view, &QWebView::loadFinished, this, &TransUsername::setFinishLoad);
    connect(m_view, &QWebView::loadStarted, this, &TransUsername::_loadStarted);
    connect(m_view, &QWebView::loadFinished, this, &TransUsername::_loadFinished);
    m_finishLoad = false;
    m_view->load(page);
}

TransUsername::~TransUsername()
{
    // The view goes with the widget base, after this object's own part: a page still loading
    // then reports the end of its load, which must not reach this object's slots any more.
    disconnect(m_view, nullptr, this, nullptr);
}

void TransUsername::setFinishLoad(bool finishLoad)
{
    m_finishLoad = finishLoad;
}

void TransUsername::_loadStarted()
{
    ++m_loadsStarted;
}

void TransUsername::_loadFinished(bool ok)
{
    if (m_submitMark < 0 || m_loadsStarted <= m_submitMark || m_answerDone)
        return;
    m_answerDone = true;
    m_answerOk = ok;
    emit answerLoaded();
}

QString TransUsername::trans(const QString &name)
{
    if (m_busy)
        return QString();
    m_busy = true;
    struct BusyReset
    {
        TransUsername *self;
        ~BusyReset()
        {
            self->m_busy = false;
            self->m_submitMark = -1;
        }
    } reset{this};

    if (!m_finishLoad)
        waitFor(m_view, &QWebView::loadFinished, WaitMs);

    m_submitMark = m_loadsStarted;
    m_answerDone = false;
    m_answerOk = false;
    QWebFrame *frame = m_view->page()->mainFrame();
    frame->evaluateJavaScript(QStringLiteral("document.getElementsByName('text1')[0].value = '")
                              + zuqtbase::jsStringLiteral(name) + QStringLiteral("';"));
    frame->evaluateJavaScript(QStringLiteral("document.getElementsByName('form1')[0].submit();"));
    if (!m_answerDone)
        waitFor(this, &TransUsername::answerLoaded, WaitMs);
    if (!m_answerDone || !m_answerOk)
        return QString();
    return readAnswer(*m_view);
}

QString TransUsername::readAnswer(const QWebView &view)
{
    const QWebElement document = view.page()->mainFrame()->documentElement();
    const QWebElement row = document.findFirst(QStringLiteral("form"))
                                .findFirst(QStringLiteral("table"))
                                .findFirst(QStringLiteral("table"))
                                .findFirst(QStringLiteral("tr"))
                                .nextSibling();
    QString result;
    if (row.isNull())
        return result;
    for (const QWebElement &cell : row.findAll(QStringLiteral("td"))) {
        const QString text = cell.findFirst(QStringLiteral("a")).toPlainText();
        const QString atParenthesis = before(text, QStringLiteral("（"));
        const QString atBar = before(text, QStringLiteral("|"));
        result += atParenthesis.size() < atBar.size() ? atParenthesis : atBar;
    }
    return result;
}
