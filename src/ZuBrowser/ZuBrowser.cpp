/*
 * Builds the main window, takes it apart again and keeps what its parts share: two QML screens,
 * the option model and the user's file. The constructor's order matters: options are read before
 * the screens exist, the screens before their controls are wired, and the wiring settles the tab
 * strip before any tab is added. Controls are found by name, so an absent one costs its connection
 * and a log line, not the start. Message boxes and the logo menu run through runDialog, while the
 * proxy dialog opens without blocking. Saving passes through writeUserData, which depends on what
 * _loadUserData noted.
 */
#include "ZuBrowser.h"
#include "SystemProxy.h"
#include "ZuBAddress.h"
#include "ZuBProxyDialog.h"
#include "ZuBQMLDialog.h"
#include "ZuBSettings.h"
#include "ZuBWebComboBox.h"
#include "ZuBWebView.h"
#include "ZuBrowIcoMenu.h"

#include "ClientTranslater.h"
#include "ZuLog.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_Button.h"
#include "ZuSC_CloseTab.h"
#include "ZuSC_Edit.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_TabBar.h"
#include "ZuSC_WebConfigList.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlError>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWebView>

namespace {

const char TitleBarSource[] = "qrc:/ZuQtUI/QML22/ZuSC/ZuBrowserTitleBar.qml";
const char LeftDrawerSource[] = "qrc:/ZuQtUI/QML22/ZuSC/ZuBrowserLeft.qml";
const char ConfigListFile[] = "configList.xml";
const char IconFile[] = "logo.ico";
const char FallbackIcon[] = ":/ZuQtUI/QML/zuimages/logo.png";
const int LogoMenuWidth = 220;
const int LogoMenuHeight = 100;

} // namespace

ZuBrowser::ZuBrowser(const ZuBSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_serviceHost(settings.serviceHost())
    , m_configPort(settings.configPort())
    , m_productTitle(settings.productTitle())
    , m_homeUrl(settings.homeUrl())
    , m_forumUrl(settings.forumUrl())
    , m_toolConfig(ZuBWebTransTool::Config::fromSettings(settings))
{
    setupForm();
    // The proxy is applied ahead of the download, so it is already in place when the configuration
    // is fetched.
    SystemProxy::instance().applyToApplication();

    // Whatever the download gives, the files of the working folder are read next.
    m_download.run(ZuBConfigDownload::indexAddress(m_serviceHost, m_configPort), m_configAdmini);
    // The shared options must be in the model first, because the user's file is merged into them.
    m_option.loadFromFile(ZuBOOption::browserFilePath());
    _loadUserData();

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("webTabWidget"));
    m_configList.loadFromFile(QDir::current().filePath(QLatin1String(ConfigListFile)));

    m_titleBar = createScreen(QLatin1String(TitleBarSource));
    // The flag is already false; the signal lets the title bar, which exists by now, read it
    // again.
    m_hideRightArea = false;
    emit hideRightAreaChanged();
    m_leftDrawer = createScreen(QLatin1String(LeftDrawerSource));
    // Null when the drawer lacks the control or it has another type, hence the test before its
    // titles are set.
    m_userInfoTable = qobject_cast<ZuSC_AttributeTable *>(leftControl(QStringLiteral("userInfoAttribute")));
    logScreenErrors(m_leftDrawer);
    logScreenErrors(m_titleBar);

    if (m_userInfoTable) {
        m_userInfoTable->setAttributeTitle(QStringLiteral("基本信息"));
        m_userInfoTable->setAttributeValueTitle(QStringLiteral("    "));
    }
    fillUserInfoTable();
    // Must come before any tab is added: it sets m_tabStrip and connects the tab widget's change
    // of current page.
    wireControls();
    layOut();
    _showLeftWebList();
    reopenTabs();
    appendTab(homeUrl());
    setWindowState(Qt::WindowMaximized);
}

ZuBrowser::~ZuBrowser()
{
    // The views go while the window is whole: a page ending its load while it goes must not
    // reach a half-destroyed window, and no view outlives the option model it reads.
    const QList<ZuBWebView *> all = findChildren<ZuBWebView *>();
    // The search covers nested children, so it finds the views inside the tab widget, and also one
    // that has left m_views but is still a child of the window.
    for (ZuBWebView *view : all) {
        QObject::disconnect(view, nullptr, this, nullptr);
        delete view;
    }
    m_views.clear();
    // The screens hold this window as their context object, so they go while its members still
    // exist. With the pointers null, titleControl, leftControl and resizeEvent can tell that they
    // are gone.
    delete m_titleBar;
    m_titleBar = nullptr;
    delete m_leftDrawer;
    m_leftDrawer = nullptr;
    // closeEvent ends the download too; this covers a window destroyed without having been closed.
    m_download.endRunning();
}

void ZuBrowser::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZuBrowserClass"));
    resize(1124, 877);
    QIcon icon;
    // The name is relative, so a logo.ico in the working folder wins over the icon built into the
    // resources.
    const QString iconFile = QFile::exists(QLatin1String(IconFile)) ? QString::fromLatin1(IconFile)
                                                                     : QString::fromLatin1(FallbackIcon);
    icon.addFile(iconFile, QSize(), QIcon::Normal, QIcon::Off);
    setWindowIcon(icon);
    setWindowTitle(m_productTitle);
}

ZuSC_QuickWidget *ZuBrowser::createScreen(const QString &source)
{
    auto *host = new ZuSC_QuickWidget(this);
    // The context property has to be set before the source: bindings that name ZuBrowserData are
    // evaluated while the screen loads and would not find it otherwise.
    host->rootContext()->setContextProperty(QStringLiteral("ZuBrowserData"), this);
    host->setSource(QUrl(source));
    return host;
}

void ZuBrowser::logScreenErrors(ZuSC_QuickWidget *host)
{
    // Errors in a screen are only logged; construction carries on with whatever was loaded.
    const QList<QQmlError> errors = host->errors();
    for (const QQmlError &error : errors)
        ZU_LOG(zulog::KindInfo, "QML错误%s", error.toString().toUtf8().constData());
}

ZuASC_Object *ZuBrowser::titleControl(const QString &name) const
{
    // A missing title bar, as before its creation or after the destructor deleted it, ends in the
    // same null and log line as a missing control.
    ZuASC_Object *control = m_titleBar ? m_titleBar->getCoreObejct()->findControlByName(name) : nullptr;
    if (!control)
        ZU_LOG(zulog::KindError, "the title bar has no control %s", name.toUtf8().constData());
    return control;
}

ZuASC_Object *ZuBrowser::leftControl(const QString &name) const
{
    ZuASC_Object *control = m_leftDrawer ? m_leftDrawer->getCoreObejct()->findControlByName(name) : nullptr;
    if (!control)
        ZU_LOG(zulog::KindError, "the left drawer has no control %s", name.toUtf8().constData());
    return control;
}

ZuSC_Edit *ZuBrowser::addressBar() const
{
    // Null as well when the control is not an edit, so callers test the result.
    return qobject_cast<ZuSC_Edit *>(titleControl(QStringLiteral("webEdit")));
}

void ZuBrowser::wireControls()
{
    // Connects one title bar button by name. A control that is absent or not a button is skipped,
    // leaving the other buttons working.
    auto button = [this](const char *name, void (ZuBrowser::*slot)()) {
        if (auto *control = qobject_cast<ZuSC_Button *>(titleControl(QLatin1String(name))))
            connect(control, &ZuSC_Button::clicked, this, slot);
    };
    button("backBtn", &ZuBrowser::backBtnClicked);
    button("logoBtn", &ZuBrowser::startBtnClicked);
    button("toBtn", &ZuBrowser::toBtnClicked);
    button("refreshBtn", &ZuBrowser::refreshBtnClicked);
    button("favoriteBtn", qOverload<>(&ZuBrowser::favoriteBtnClicked));
    button("feedbackBtn", &ZuBrowser::feedbackBtnClicked);
    button("transBtn", &ZuBrowser::transBtnClicked);
    if (ZuSC_Edit *edit = addressBar()) {
        connect(edit, &ZuSC_Edit::returnClicked, this, qOverload<>(&ZuBrowser::goBtnClicked));
        connect(edit, &ZuSC_Edit::textChangedByUser, this, &ZuBrowser::createUrlCombox);
    }
    button("addNewWebBtn", qOverload<>(&ZuBrowser::createNewTab));
    if (auto *save = qobject_cast<ZuSC_Button *>(leftControl(QStringLiteral("saveUserInfo"))))
        connect(save, &ZuSC_Button::clicked, this, &ZuBrowser::saveUserInfo);
    if (auto *configs = qobject_cast<ZuSC_WebConfigList *>(leftControl(QStringLiteral("configList"))))
        connect(configs, &ZuSC_WebConfigList::configChanged, this, &ZuBrowser::configChange);

    // The strip in the title bar shows the tabs, so the tab widget's own bar would be a second row
    // of them.
    m_tabWidget->tabBar()->hide();
    m_tabStrip = qobject_cast<ZuSC_TabBar *>(titleControl(QStringLiteral("webTabBar")));
    if (!m_tabStrip) {
        // Only a damaged resource gets here; a strip of the window's own keeps the lists in step.
        m_tabStrip = new ZuSC_TabBar;
        m_tabStrip->setParent(this);
    }
    // The strip's signals are queued so that a slot runs after the strip has finished handling the
    // click; closing, for one, may remove the very tab that sent it.
    connect(m_tabStrip, &ZuSC_TabBar::closeClicked, this, &ZuBrowser::tabClosed, Qt::QueuedConnection);
    connect(m_tabStrip, &ZuSC_TabBar::closeRightClicked, this, &ZuBrowser::rightTabClosed, Qt::QueuedConnection);
    connect(m_tabStrip, &ZuSC_TabBar::closeLeftClicked, this, &ZuBrowser::leftTabClosed, Qt::QueuedConnection);
    connect(m_tabStrip, &ZuSC_TabBar::copyClicked, this, &ZuBrowser::copyTabClicked, Qt::QueuedConnection);
    connect(m_tabStrip, &ZuSC_TabBar::clicked, this, &ZuBrowser::tabClicked, Qt::QueuedConnection);
    connect(m_tabStrip, &ZuSC_TabBar::favoriteBtnClicked, this, qOverload<int>(&ZuBrowser::favoriteBtnClicked),
            Qt::QueuedConnection);
    connect(m_tabStrip, &ZuSC_TabBar::doubleClicked, this, &ZuBrowser::tabDoubleClicked, Qt::QueuedConnection);
    connect(m_tabStrip, &ZuSC_TabBar::refreshClicked, this, &ZuBrowser::refreshBtnClicked, Qt::QueuedConnection);
    // Not queued: curWebViewChanged runs inside the call that changes the current page, including
    // the adding of the first tab.
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &ZuBrowser::curWebViewChanged);
}

void ZuBrowser::layOut()
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *title = m_titleBar->getWidget();
    // Equal minimum and maximum fix the height at 98, and resizeEvent relies on this when it
    // passes the whole window's height.
    title->setMinimumHeight(TitleBarHeight);
    title->setMaximumHeight(TitleBarHeight);
    column->addWidget(title);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget *left = m_leftDrawer->getWidget();
    left->setMinimumWidth(LeftDrawerWidth);
    left->setMaximumWidth(LeftDrawerWidth);
    row->addWidget(left);
    // The drawer's width is fixed, so the tab widget takes the rest even with stretch 0: in a
    // window 1124 wide it gets 1124 - 294 = 830.
    row->addWidget(m_tabWidget, 0);
    column->addLayout(row, 0);
    setLayout(column);
}

bool ZuBrowser::download(const QByteArray &fileName, const QString &baseAddress, int timeoutMs)
{
    return m_download.download(fileName, baseAddress, timeoutMs);
}

QUrl ZuBrowser::homeUrl() const
{
    return normalizeAddress(m_homeUrl);
}

QUrl ZuBrowser::forumUrl() const
{
    return normalizeAddress(m_forumUrl);
}

QString ZuBrowser::changeText() const
{
    const ZuBWebView *view = _getCurrentWeb();
    // The test for a view belongs to the condition, so having no current view gives "翻译" too.
    return view && view->isTranslationOn() ? QStringLiteral("恢复") : QStringLiteral("翻译");
}

QString ZuBrowser::textColor() const
{
    const ZuBWebView *view = _getCurrentWeb();
    return translateButtonColor(view ? view->translatedShare() : 0.0);
}

QString ZuBrowser::translateButtonColor(double share)
{
    // A share of 0.5 gives red, while 0.0 and 1.0 give white. The small margins keep a share that
    // misses either end by rounding from counting as partly translated.
    return share > 0.0001 && share < 0.9999 ? QStringLiteral("red") : QStringLiteral("white");
}

void ZuBrowser::setDialogRunner(DialogRunner runner)
{
    m_dialogRunner = std::move(runner);
}

int ZuBrowser::runDialog(QDialog &dialog, QObject *content)
{
    // An empty runner means exec, so passing an empty function to setDialogRunner restores the
    // default.
    return m_dialogRunner ? m_dialogRunner(dialog, content) : dialog.exec();
}

void ZuBrowser::showMessage(bool ok, const QString &title, const QString &text)
{
    QMessageBox box(ok ? QMessageBox::Information : QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    runDialog(box, nullptr);
}

bool ZuBrowser::_saveUserData()
{
    return writeUserData(nullptr);
}

bool ZuBrowser::writeUserData(QStringList *unsealed, ZuBSecretKeyState *keyState)
{
    const QString path = ZuBOOption::userFilePath();
    // The order is the rule here: if an unreadable file cannot be kept aside, the save is not
    // attempted and that file is not overwritten.
    if (!m_unreadableUserFile.keepAsideBeforeWrite(path) || !m_option.saveToFile(path, unsealed, keyState))
        return false;
    showSavedValues();
    return true;
}

void ZuBrowser::_loadUserData()
{
    const QString path = ZuBOOption::userFilePath();
    // The merge runs first and its result is noted, which is how writeUserData later knows whether
    // the file on disk must be kept aside.
    m_unreadableUserFile.noteRead(path, m_option.mergeUserFile(path));
}

void ZuBrowser::startBtnClicked()
{
    auto *menu = new ZuBrowIcoMenu;
    menu->setProductTitle(m_productTitle);
    ZuBQMLDialog dialog(menu, LogoMenuWidth, LogoMenuHeight, this);
    dialog.setWindowFlags(Qt::Popup);
    // The option setter comes last and makes it a frameless dialog window.
    dialog.setOptionset(false, true);
    const QPoint corner = mapToGlobal(QPoint(5, 5));
    // Both rectangles start 5 pixels inside the window's top left corner, in global coordinates;
    // the first has no height, the second is the menu's full 220 by 100.
    dialog.placeAt(QRect(corner, QSize(LogoMenuWidth, 0)), QRect(corner, QSize(LogoMenuWidth, LogoMenuHeight)));
    // The entry sends menuExit first, so the menu is already rejected when internetClicked queues
    // the proxy dialog.
    connect(menu, &ZuBrowIcoMenu::menuExit, &dialog, &QDialog::reject);
    connect(menu, &ZuBrowIcoMenu::internetOptionsAsked, this, &ZuBrowser::internetClicked);
    runDialog(dialog, menu);
}

void ZuBrowser::internetClicked()
{
    // The system's Internet options are the browser's own proxy settings here; like the
    // system's, they open once control is back in the event loop.
    QTimer::singleShot(0, this, &ZuBrowser::openProxyDialog);
}

void ZuBrowser::proxyClicked()
{
    // Deferred like internetClicked, so the QML handler that calls this returns before the dialog
    // opens.
    QTimer::singleShot(0, this, &ZuBrowser::openProxyDialog);
}

ZuBProxyDialog *ZuBrowser::proxyDialog() const
{
    return m_proxyDialog;
}

void ZuBrowser::openProxyDialog()
{
    // A repeated request brings the open dialog to the front instead of making a second one.
    if (m_proxyDialog) {
        m_proxyDialog->raise();
        m_proxyDialog->activateWindow();
        return;
    }
    m_proxyDialog = new ZuBProxyDialog(this);
    // Closing deletes the dialog, which clears the QPointer, so the next request makes a new one.
    // open returns at once, so the dialog has to live on the heap.
    m_proxyDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_proxyDialog->open();
}

void ZuBrowser::hideLeftClicked(bool isVisible)
{
    m_leftDrawer->getWidget()->setVisible(isVisible);
}

void ZuBrowser::hideRightClicked(bool isVisible)
{
    // The flag is the opposite of the argument: with the area hidden, isVisible true turns it to
    // false and signals, and a second such call signals nothing.
    if (m_hideRightArea != !isVisible) {
        m_hideRightArea = !isVisible;
        emit hideRightAreaChanged();
    }
    // Runs even when the flag did not change. A view that has not opened an address yet has no
    // panel and is passed over.
    for (ZuBWebView *view : qAsConst(m_views)) {
        if (view->formPanel())
            view->formPanel()->getWidget()->setVisible(isVisible);
    }
}

bool ZuBrowser::getIsUserClickTrans()
{
    const ZuBWebView *view = _getCurrentWeb();
    return view && view->isTranslationOn();
}

void ZuBrowser::createUrlCombox()
{
}

void ZuBrowser::updateUrlEdit(QString url)
{
    if (ZuSC_Edit *edit = addressBar())
        edit->setText(url, false);
}

int ZuBrowser::getSysRootWebListCount()
{
    int count = 0;
    const QList<ZuBOWebItem *> groups = m_option.web().roots();
    for (const ZuBOWebItem *group : groups) {
        // Groups the user made are left out: five groups, two of them the user's, give 3.
        if (!group->isUserCreat())
            ++count;
    }
    return count;
}

void ZuBrowser::pushEnter()
{
    m_option.addRecentEntry(QString());
    _saveUserData();
}

void ZuBrowser::updateUserOptionsClicked(ZuBWebComboBox *comboBox)
{
    if (!comboBox)
        return;
    ZuBUserOption &user = m_option.userOption();
    // The text goes in first, since the list and the number read below are the matches for it.
    user.setUserOptionsAccordUrl(comboBox->text());
    comboBox->setItemList(user.userOptionsAccordUrl());
    emit userOptionsChanged(user.suggestions().size());
}

void ZuBrowser::_addUserlink(QString url, QString title)
{
    Q_UNUSED(url)
    Q_UNUSED(title)
    m_option.web().addRoot(new ZuBOWebItem(QString(), QString()));
    _saveUserData();
}

void ZuBrowser::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        if (ZuBWebView *view = _getCurrentWeb())
            view->webView()->reload();
        // F5 is consumed even without a current view, while other keys go on to the base class.
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void ZuBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Its fixed height bounds it: the title bar spans the window's width at the top.
    if (m_titleBar)
        m_titleBar->getWidget()->setGeometry(0, 0, event->size().width(), event->size().height());
}

void ZuBrowser::closeEvent(QCloseEvent *event)
{
    // The download and the shared translation client are ended before the base class handles the
    // close.
    m_download.endRunning();
    ClientTranslater::instance().end();
    QWidget::closeEvent(event);
}
