/*
 * Drives a running browser window through the demo scenario and reports the first thing that
 * differs as a sentence, or an empty string. The run goes in a fixed order, since later steps read
 * what earlier ones produced: page loaded, texts answered, translation on, sheet shown, form
 * filled, tools used. Waiting is done by polling inside short runs of the event loop, and one
 * deadline is shared by all the waits. The expected values come from small functions that must
 * agree with the demo page, dictionary and services.
 */
#include "ZuDemoCheck.h"

#include "ZuBORegexSheet.h"
#include "ZuBPageTranslater.h"
#include "ZuBWebView.h"
#include "ZuBrowser.h"
#include "ZuWebPage.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_CloseTab.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_TabBar.h"
#include "ZuSC_WebTransTool.h"

#include <QDeadlineTimer>
#include <QTabWidget>
#include <QEventLoop>
#include <QTimer>
#include <QWebFrame>

#include <functional>

namespace {

// Runs the event loop itself (not only its pending events: the screens' animations advance only
// in a running loop) until condition holds or the deadline passes.
bool waitFor(const std::function<bool()> &condition, QDeadlineTimer deadline)
{
    // The condition is tested before the deadline, so one that already holds succeeds even when
    // the time is up. A wait can overrun the deadline by about one 20 ms slice.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        ZuDemoCheck::runEventLoop(20);
    }
    return true;
}

ZuBWebView *shopView(ZuBrowser &window)
{
    // Compares the path alone, so the demo server's host and port do not matter. The result is
    // null until a tab has reached that address.
    for (ZuBWebView *view : window.views()) {
        if (view->url().path() == ZuDemoCheck::shopPath())
            return view;
    }
    return nullptr;
}

// Every text the page's load collected has its answer.
bool answered(ZuBWebView &view)
{
    const QList<ZuBPageTranslater::ElementPtr> elements = view.pageTranslater().elements();
    // An empty list counts as unanswered; otherwise a page whose texts are not yet collected would
    // pass at once.
    if (elements.isEmpty())
        return false;
    for (const ZuBPageTranslater::ElementPtr &element : elements) {
        if (element->translatedText.isEmpty())
            return false;
    }
    return true;
}

} // namespace

QList<ZuDemoCheck::Text> ZuDemoCheck::translatedTexts()
{
    return {{"shopName", QStringLiteral("樱花杂货店")},
            {"notice", QStringLiteral("免运费活动进行中！")},
            {"price", QStringLiteral("1,280日元")},
            {"nameLabel", QStringLiteral("姓名")},
            {"orderButton", QStringLiteral("下单")}};
}

ZuDemoCheck::Word ZuDemoCheck::wordToLookUp()
{
    return {QStringLiteral("お名前"), QStringLiteral("auto"), QStringLiteral("zh"), QStringLiteral("姓名")};
}

// The result is compared as text, so its two decimals matter: 1280 × 0.048 = 61.44. A change to
// the service's JPY or CNY units has to be followed here.
ZuDemoCheck::Amount ZuDemoCheck::amountToConvert()
{
    // The demo shop's price, at the demo currency service's rate of 0.048.
    return {QStringLiteral("1280"), QStringLiteral("JPY"), QStringLiteral("CNY"), QStringLiteral("61.44")};
}

QString ZuDemoCheck::translatedTitle()
{
    return QStringLiteral("樱花杂货店");
}

QString ZuDemoCheck::tabLabelOf(ZuBrowser &window, ZuBWebView &view)
{
    // One index addresses the views, the tab widget and the strip, so the three must keep the same
    // order.
    const int index = window.views().indexOf(&view);
    const QString page = window.tabWidget()->tabText(index);
    ZuSC_CloseTab *tab = window.tabStrip()->getTab(index);
    // The returned remark matches no expected title, so the caller's comparison fails and prints
    // it.
    if (!tab || tab->getTabName() != page)
        return QStringLiteral("(the tab strip and the pages differ)");
    return page;
}

QString ZuDemoCheck::sheetTitle()
{
    return QStringLiteral("樱花杂货店订购表单");
}

QString ZuDemoCheck::filledName()
{
    return QStringLiteral("見本 花子");
}

QString ZuDemoCheck::shopPath()
{
    return QStringLiteral("/shop/index.html");
}

void ZuDemoCheck::runEventLoop(int ms)
{
    // A nested loop: slots and timers of the whole program run before this returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString ZuDemoCheck::run(ZuBrowser &window, int timeoutMs)
{
    // An absolute point in time, so copies handed to the waits draw on the same budget instead of
    // starting anew.
    const QDeadlineTimer deadline(timeoutMs);
    ZuBWebView *view = nullptr;
    // Each poll assigns view as a side effect, and the && keeps title() from being called on null.
    // The title awaited is the untranslated one, as the translation is turned on further down.
    if (!waitFor([&] { return (view = shopView(window)) && view->title() == QStringLiteral("さくら雑貨店"); },
                 deadline))
        return QStringLiteral("the demo shop page did not load");
    // The texts are read once below, without waiting, so the answers must be in before the button
    // is pressed.
    if (!waitFor([&] { return answered(*view); }, deadline))
        return QStringLiteral("the translation server did not answer the page's texts");

    window.tabClicked(window.views().indexOf(view));
    if (window.tabWidget()->currentWidget() != view)
        return QStringLiteral("the shop page's tab did not become current");
    window.transBtnClicked();
    // Tested straight after the click, so the switch has to take effect within the call.
    if (!view->isTranslationOn() || window.changeText() != QStringLiteral("恢复"))
        return QStringLiteral("the translate button did not turn the translation on");

    const QString tabLabel = tabLabelOf(window, *view);
    if (tabLabel != translatedTitle())
        return QStringLiteral("the shop page's tab shows \"%1\", not \"%2\"").arg(tabLabel, translatedTitle());

    QWebFrame *frame = view->webPage()->mainFrame();
    for (const Text &text : translatedTexts()) {
        // A missing element yields a null QWebElement with empty text, and so is reported as a
        // mismatch.
        const QString shown = frame->findFirstElement(QStringLiteral("#") + QLatin1String(text.elementId)).toPlainText();
        if (shown != text.translated)
            return QStringLiteral("#%1 shows \"%2\", not \"%3\"").arg(QLatin1String(text.elementId), shown, text.translated);
    }

    const ZuBORegexSheet *sheet = view->currentSheet();
    if (!sheet || sheet->title() != sheetTitle())
        return QStringLiteral("the page's sheet was not chosen");
    ZuSC_QuickWidget *panel = view->formPanel();
    if (!panel || !panel->getIsNeedSheet() || !panel->isVisible())
        return QStringLiteral("the form panel does not show the sheet");
    // The cast gives null both for a missing control and for one of another type.
    auto *table = qobject_cast<ZuSC_AttributeTable *>(
        panel->getCoreObejct()->findControlByName(QStringLiteral("webSheetAttribute")));
    if (!table || table->getAttributeItems().size() != sheet->items().size())
        return QStringLiteral("the form panel does not list the sheet's items");

    view->commitClicked();
    // Reads the live value property; the value attribute would still hold what the page's markup
    // gave it.
    const QString filled = frame->evaluateJavaScript(QStringLiteral("document.getElementById('name').value")).toString();
    if (filled != filledName())
        return QStringLiteral("the sheet's commit filled \"%1\" into the page's name field").arg(filled);
    return checkTools(*view, deadline);
}

QString ZuDemoCheck::checkTools(ZuBWebView &view, QDeadlineTimer deadline)
{
    ZuSC_QuickWidget *panel = view.formPanel();
    auto *tool = panel ? qobject_cast<ZuSC_WebTransTool *>(
                             panel->getCoreObejct()->findControlByName(QStringLiteral("webTool")))
                       : nullptr;
    // Covers a missing panel as well as a missing tool.
    if (!tool)
        return QStringLiteral("the form panel has no word and currency tool");

    // As the user picks them: the rows of the codes in the tool's lists.
    auto row = [](const std::function<QString(int)> &codeAt, const QString &code) {
        // Stops at the code or at the first empty answer, so codeAt must return an empty string
        // past its end. With rows a and b, b gives 1 and an unknown code gives 2, the row after
        // the last.
        int index = 0;
        while (!codeAt(index).isEmpty() && codeAt(index) != code)
            ++index;
        return index;
    };
    const Word word = wordToLookUp();
    // Clears an earlier result, so that it cannot pass for the answer, and does so before the
    // connection below, so that this change does not count as one.
    tool->setNewWord(QString());
    bool answered = false;
    // Connected before the lookup starts, so an answer arriving during transBegin is still
    // noticed.
    const QMetaObject::Connection answer =
        QObject::connect(tool, &ZuSC_WebTransTool::newWordChange, [&answered] { answered = true; });
    tool->transBegin(word.text, row([tool](int i) { return tool->getOldWordCode(i); }, word.from),
                     row([tool](int i) { return tool->getNewWordCode(i); }, word.to));
    // The outcome of the wait is not needed: after a timeout the comparison below fails and
    // reports what the tool shows.
    waitFor([&answered] { return answered; }, deadline);
    // The lambda refers to a local variable and must not stay connected after this function
    // returns.
    QObject::disconnect(answer);
    if (tool->getNewWord() != word.translated)
        return QStringLiteral("the word service did not answer: the word tool shows \"%1\" for %2, not \"%3\"")
            .arg(tool->getNewWord(), word.text, word.translated);

    const Amount amount = amountToConvert();
    tool->setDestAmount(QString());
    // The conversion is answered before currencyBegin returns.
    tool->currencyBegin(amount.text, row([tool](int i) { return tool->getSrcMoneyKindCode(i); }, amount.from),
                        row([tool](int i) { return tool->getDestMoneyKindCode(i); }, amount.to));
    if (tool->getDestAmount() != amount.converted)
        return QStringLiteral("the currency service did not answer: %1 %2 shows as \"%3\" %4, not \"%5\"")
            .arg(amount.text, amount.from, tool->getDestAmount(), amount.to, amount.converted);
    return QString();
}
