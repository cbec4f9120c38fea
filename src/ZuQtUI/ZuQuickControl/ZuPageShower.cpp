/*
 * Runs the picture slide show by handing its page list and step interval to a QML page, which
 * reads them through the context property PSQML_PageShower. The dialog owns the pages: SetPages
 * swaps the list, tells QML and then retires the old entries, while the destructor deletes the
 * rest.
 */
#include "ZuPageShower.h"

#include "PageInfo.h"
#include "ZuDeclarativeView.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

namespace zupage_shower {

namespace {
constexpr int kShowIntervalMs = 10000;
// Read once in each constructor, so a change does not affect dialogs that already exist; values of
// 0 or below select the fixed interval.
std::atomic<int> g_testInterval{0};
} // namespace

ZuPageShower::ZuPageShower(const QList<PageInfo *> &pages)
    : QDialog(nullptr)
    , m_pages(pages)
    , m_showInterval(g_testInterval > 0 ? g_testInterval.load() : kShowIntervalMs)
{
    // QML sees this dialog as a context property and must not take ownership of it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    __Init();
}

ZuPageShower::~ZuPageShower()
{
    // The page goes before the pictures it shows.
    delete m_view;
    __ClearPages();
}

void ZuPageShower::__Init()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ZuDeclarativeView(this);
    layout->addWidget(m_view);

    static std::once_flag once;
    // The type is registered before setSource below, so the page can already use it while loading.
    std::call_once(once, [] { qmlRegisterType<PageInfo>("com.zutv", 1, 0, "PageInfo"); });

    m_view->rootContext()->setContextProperty(QStringLiteral("ZU_QuickWidget"), m_view);
    m_view->rootContext()->setContextProperty(QStringLiteral("PSQML_PageShower"), this);
    m_view->setSource(QUrl(QStringLiteral("qrc:/ZuQtUI/QML/PS_PageShower.qml")));
}

void ZuPageShower::__ClearPages()
{
    // Every entry is deleted, so a page may appear only once in the list.
    qDeleteAll(m_pages);
    m_pages.clear();
}

void ZuPageShower::SetPages(const QList<PageInfo *> &pages)
{
    const QList<PageInfo *> old = m_pages;
    // The new list is in place before the signal, because QML calls GetPages again in response to
    // it.
    m_pages = pages;
    emit onPagesChanged();
    // QML may still hold the old pages until the event loop runs; a page passed again stays.
    for (PageInfo *page : old) {
        if (!m_pages.contains(page))
            page->deleteLater();
    }
}

QList<QObject *> ZuPageShower::GetPages() const
{
    QList<QObject *> pages;
    pages.reserve(m_pages.size());
    for (PageInfo *page : m_pages)
        pages.append(page);
    return pages;
}

int ZuPageShower::GetShowInterval() const
{
    return m_showInterval;
}

void ZuPageShower::SetShowIntervalForTests(int ms)
{
    g_testInterval = ms;
}

} // namespace zupage_shower
