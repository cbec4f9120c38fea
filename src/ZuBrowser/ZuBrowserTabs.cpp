// The main window's tabs: making, closing, switching and navigating them, the reaction to a
// page's load, the translate button, favourites and the tabs of the last run.
#include "ZuBrowser.h"
#include "ZuBAddress.h"
#include "ZuBDoubleClicked.h"
#include "ZuBFavoriteStore.h"
#include "ZuBFavorites.h"
#include "ZuBHistoryRestore.h"
#include "ZuBOFavoriteList.h"
#include "ZuBQMLDialog.h"
#include "ZuBWebView.h"
#include "ZuCookie.h"
#include "ZuWebPage.h"

#include "ZuLog.h"
#include "ZuSC_CloseTab.h"
#include "ZuSC_Edit.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_TabBar.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTabWidget>
#include <QWebView>

namespace {

const int QuestionWidth = 300;
const int QuestionHeight = 150;
const int FavoritesWidth = 461;
const int FavoritesHeight = 325;

} // namespace

ZuBWebView *ZuBrowser::_getCurrentWeb() const
{
    if (!m_tabWidget || m_tabWidget->count() == 0 || m_tabWidget->currentIndex() < 0)
        return nullptr;
    return qobject_cast<ZuBWebView *>(m_tabWidget->currentWidget());
}

int ZuBrowser::_findIndex(ZuBWebView *view) const
{
    return m_views.indexOf(view);
}

void ZuBrowser::appendTab(const QUrl &url)
{
    _insertBackWebView(m_tabWidget->count(), url);
}

void ZuBrowser::_insertBackWebView(int index, QUrl url)
{
    ZU_LOG(zulog::KindInfo, "1__insertBackWebView");
    auto *view = new ZuBWebView(&m_option, [this]() { emit textChanged(); });
    view->wordTool().setConfig(m_toolConfig);
    // One jar per page, all of them sharing the browser's cookies; the manager owns it.
    view->webPage()->networkAccessManager()->setCookieJar(new ZuCookie);
    index = qBound(0, index, int(m_views.size()));
    m_views.insert(index, view);
    ZU_LOG(zulog::KindInfo, "2__insertBackWebView");

    connect(view, &ZuBWebView::colorNeedChange, this, &ZuBrowser::textColorChanged);
    // The commit's save, which tells the user of a secret it could not save.
    connect(view, &ZuBWebView::saveOption, this, &ZuBrowser::saveCommittedForm);
    connect(view, qOverload<ZuBWebView *>(&ZuBWebView::beginLoad), this, &ZuBrowser::beginLoad);
    connect(view, qOverload<ZuBWebView *>(&ZuBWebView::endLoad), this, &ZuBrowser::endLoad);
    // A load's end names the tab; later the translation switches its title with the page.
    connect(view, &ZuBWebView::shownTitleChanged, this, &ZuBrowser::showTabTitle);
    connect(view, qOverload<ZuBWebView *, QUrl>(&ZuBWebView::createNewTab), this,
            qOverload<ZuBWebView *, QUrl>(&ZuBrowser::createNewTab));
    ZU_LOG(zulog::KindInfo, "3__insertBackWebView");

    const int at = m_tabWidget->insertTab(index, view, QStringLiteral("加载中"));
    m_tabStrip->insertTab(at, url.toString());
    makeCurrent(at);
    ZU_LOG(zulog::KindInfo, "4__insertBackWebView");

    ZU_LOG(zulog::KindInfo, "4.0__%s", url.toString().toUtf8().constData());
    view->openUrl(url);
    QWidget *panel = view->formPanel() ? view->formPanel()->getWidget() : nullptr;
    ZU_LOG(zulog::KindInfo, "4.1__%lld", static_cast<long long>(reinterpret_cast<quintptr>(panel)));
    if (panel)
        panel->setVisible(!m_hideRightArea);
    ZU_LOG(zulog::KindInfo, "5__insertBackWebView");
}

void ZuBrowser::makeCurrent(int index)
{
    m_tabWidget->setCurrentIndex(index);
    m_tabStrip->setCurrentTab(index);
    // The tab widget says nothing when its index stayed while the tab under it changed.
    curWebViewChanged(m_tabWidget->currentIndex());
}

void ZuBrowser::removeTabAt(int index)
{
    ZuBWebView *view = m_views.takeAt(index);
    m_tabWidget->removeTab(index);
    m_tabStrip->removeTab(index);
    // The view may be on the call stack (a handler of its own panel); it goes once control is
    // back in the event loop, and hears nothing of the window meanwhile. Its line in the tab
    // history goes with it.
    QObject::disconnect(view, nullptr, this, nullptr);
    view->deleteLater();
}

void ZuBrowser::backBtnClicked()
{
    if (ZuBWebView *view = _getCurrentWeb())
        view->webView()->back();
}

void ZuBrowser::toBtnClicked()
{
    if (ZuBWebView *view = _getCurrentWeb())
        view->webView()->forward();
}

void ZuBrowser::refreshBtnClicked()
{
    if (ZuBWebView *view = _getCurrentWeb())
        view->webView()->reload();
}

void ZuBrowser::favoriteBtnClicked()
{
    if (ZuBWebView *view = _getCurrentWeb())
        addFavorite(view);
}

void ZuBrowser::favoriteBtnClicked(int index)
{
    if (index >= 0 && index < m_views.size())
        addFavorite(m_views.at(index));
}

void ZuBrowser::feedbackBtnClicked()
{
    appendTab(forumUrl());
}

void ZuBrowser::transBtnClicked()
{
    if (ZuBWebView *view = _getCurrentWeb())
        view->toggleTranslation();
}

void ZuBrowser::goBtnClicked()
{
    ZuSC_Edit *edit = addressBar();
    if (edit)
        goBtnClicked(edit->getText());
}

void ZuBrowser::goBtnClicked(QString url)
{
    ZuBWebView *view = _getCurrentWeb();
    if (url.isEmpty() || !view)
        return;
    view->openUrl(normalizeAddress(url));
}

void ZuBrowser::createNewTab()
{
    appendTab(homeUrl());
}

void ZuBrowser::openNewTab(QString url)
{
    appendTab(normalizeAddress(url));
}

void ZuBrowser::createNewTab(ZuBWebView *view, QUrl url)
{
    const int index = _findIndex(view);
    if (index >= 0)
        _insertBackWebView(index + 1, url);
}

void ZuBrowser::tabClosed(int index)
{
    if (index < 0 || index >= m_views.size())
        return;
    removeTabAt(index);
    if (m_views.isEmpty()) {
        createNewTab();
        return;
    }
    makeCurrent(index < m_views.size() ? index : index - 1);
}

void ZuBrowser::rightTabClosed(int index)
{
    if (index < 0 || index >= m_views.size())
        return;
    for (int i = m_views.size() - 1; i > index; --i)
        removeTabAt(i);
    makeCurrent(index);
}

void ZuBrowser::leftTabClosed(int index)
{
    if (index < 0 || index >= m_views.size())
        return;
    for (int i = index - 1; i >= 0; --i)
        removeTabAt(i);
    makeCurrent(0);
}

void ZuBrowser::copyTabClicked(ZuSC_CloseTab *tab)
{
    const int index = m_tabStrip->findTabIndex(tab);
    if (index < 0)
        return;
    // The icon text holds the page's host (and port): the copy opens the site, not the page.
    _insertBackWebView(index + 1, normalizeAddress(tab->getIcon()));
}

void ZuBrowser::tabClicked(int index)
{
    if (index >= 0 && index < m_views.size() && index != m_tabWidget->currentIndex())
        m_tabWidget->setCurrentIndex(index);
}

void ZuBrowser::tabDoubleClicked(int index)
{
    if (index < 0 || index >= m_views.size())
        return;
    ZuBUserOption &user = m_option.userOption();
    if (user.isNote()) {
        if (user.isClose())
            tabClosed(index);
        return;
    }
    // The question runs modally; the strip's queued signals may move the tab meanwhile.
    const QPointer<ZuBWebView> view = m_views.at(index);
    auto *question = new ZuBDoubleClicked;
    ZuBQMLDialog dialog(question, QuestionWidth, QuestionHeight, this);
    dialog.setOptionset(false, false);
    const QPoint corner = mapToGlobal(QPoint(width() / 2 - QuestionWidth / 2, height() / 10));
    dialog.placeAt(QRect(corner, QSize(QuestionWidth, 0)), QRect(corner, QSize(QuestionWidth, QuestionHeight)));
    connect(question, &ZuBDoubleClicked::windowExit, &dialog, &QDialog::reject);
    connect(question, &ZuBDoubleClicked::yesExit, &dialog, &QDialog::accept);
    const int result = runDialog(dialog, question);
    user.setNote(question->isRemember());
    user.setClose(question->isYes());
    if (result == QDialog::Accepted && view)
        tabClosed(_findIndex(view));
    _saveUserData();
}

void ZuBrowser::beginLoad(ZuBWebView *view)
{
    const int index = _findIndex(view);
    if (index < 0)
        return;
    if (view == _getCurrentWeb())
        updateUrlEdit(view->url().toString());
    if (ZuSC_CloseTab *tab = m_tabStrip->getTab(index))
        // The strip asks "/favicon.ico" of it and a copy opens it: a port other than the
        // scheme's own stays with the host.
        tab->setIcon(hostAndPort(view->url()));
}

void ZuBrowser::endLoad(ZuBWebView *view)
{
    if (_findIndex(view) < 0)
        return;
    showTabTitle(view);
    m_option.userOption().recordVisit(view->title(), view->url().toString());
    _saveUserData();
}

void ZuBrowser::showTabTitle(ZuBWebView *view)
{
    const int index = _findIndex(view);
    if (index < 0)
        return;
    const QString title = view->title();
    m_tabWidget->setTabText(index, title);
    if (ZuSC_CloseTab *tab = m_tabStrip->getTab(index))
        tab->setTabName(title);
}

void ZuBrowser::curWebViewChanged(int index)
{
    if (index < 0)
        return;
    // The tab widget's own page: while a tab is being taken out the lists may differ for a moment.
    if (auto *view = qobject_cast<ZuBWebView *>(m_tabWidget->widget(index)))
        updateUrlEdit(view->url().toString());
    m_tabStrip->setCurrentTab(index);
    emit textChanged();
    emit textColorChanged();
}

void ZuBrowser::reopenTabs()
{
    const QStringList addresses = ZuBHistoryRestore::readAllUrl();
    ZuBHistoryRestore::clearAllUrl();
    for (const QString &address : addresses)
        appendTab(normalizeAddress(address));
}

void ZuBrowser::addFavorite(ZuBWebView *view)
{
    QList<ZuBFavorites *> folders;
    const QList<ZuBOWebItem *> groups = m_option.web().roots();
    for (const ZuBOWebItem *group : groups)
        folders << new ZuBFavorites(group->title(), group->id());
    auto *content = new ZuBOFavoriteList;
    content->setWebTitle(view->title());
    content->setWebUrl(view->url().toString());
    content->setFavorites(folders);

    ZuBQMLDialog dialog(QWidget::createWindowContainer(content), FavoritesWidth, FavoritesHeight, this);
    dialog.setOptionset(false, false);
    // Centred on the view, sliding down from just above its top edge to it.
    const QRect area = view->globalRect();
    const int x = area.left() + (area.width() - FavoritesWidth) / 2;
    dialog.placeAt(QRect(x, area.top() - FavoritesHeight, FavoritesWidth, FavoritesHeight),
                   QRect(x, area.top(), FavoritesWidth, FavoritesHeight));
    connect(content, &ZuBOFavoriteList::okClicked, &dialog, &QDialog::accept);
    connect(content, &ZuBOFavoriteList::cancelClicked, &dialog, &QDialog::reject);
    if (runDialog(dialog, content) != QDialog::Accepted)
        return;

    QList<ZuBFavorites *> chosen;
    for (int i = 0; i < content->favoriteCount(); ++i)
        chosen << content->favoriteAt(i);
    ZuBFavoriteStore::store(m_option.web(), chosen, content->currRow(), content->webTitle(), content->webUrl());
    _saveUserData();
    _showLeftWebList();
}
