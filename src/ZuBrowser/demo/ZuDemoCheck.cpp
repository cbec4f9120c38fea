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
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        ZuDemoCheck::runEventLoop(20);
    }
    return true;
}

ZuBWebView *shopView(ZuBrowser &window)
{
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

QString ZuDemoCheck::translatedTitle()
{
    return QStringLiteral("樱花杂货店");
}

QString ZuDemoCheck::tabLabelOf(ZuBrowser &window, ZuBWebView &view)
{
    const int index = window.views().indexOf(&view);
    const QString page = window.tabWidget()->tabText(index);
    ZuSC_CloseTab *tab = window.tabStrip()->getTab(index);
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
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString ZuDemoCheck::run(ZuBrowser &window, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    ZuBWebView *view = nullptr;
    if (!waitFor([&] { return (view = shopView(window)) && view->title() == QStringLiteral("さくら雑貨店"); },
                 deadline))
        return QStringLiteral("the demo shop page did not load");
    if (!waitFor([&] { return answered(*view); }, deadline))
        return QStringLiteral("the translation server did not answer the page's texts");

    window.tabClicked(window.views().indexOf(view));
    if (window.tabWidget()->currentWidget() != view)
        return QStringLiteral("the shop page's tab did not become current");
    window.transBtnClicked();
    if (!view->isTranslationOn() || window.changeText() != QStringLiteral("恢复"))
        return QStringLiteral("the translate button did not turn the translation on");

    const QString tabLabel = tabLabelOf(window, *view);
    if (tabLabel != translatedTitle())
        return QStringLiteral("the shop page's tab shows \"%1\", not \"%2\"").arg(tabLabel, translatedTitle());

    QWebFrame *frame = view->webPage()->mainFrame();
    for (const Text &text : translatedTexts()) {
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
    auto *table = qobject_cast<ZuSC_AttributeTable *>(
        panel->getCoreObejct()->findControlByName(QStringLiteral("webSheetAttribute")));
    if (!table || table->getAttributeItems().size() != sheet->items().size())
        return QStringLiteral("the form panel does not list the sheet's items");

    view->commitClicked();
    const QString filled = frame->evaluateJavaScript(QStringLiteral("document.getElementById('name').value")).toString();
    if (filled != filledName())
        return QStringLiteral("the sheet's commit filled \"%1\" into the page's name field").arg(filled);
    return QString();
}
