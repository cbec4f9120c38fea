#pragma once

#include "zubrowser_global.h"
#include "ZuBBigStepList.h"
#include "ZuBConfigAdmini.h"
#include "ZuBConfigDownload.h"
#include "ZuBOOption.h"
#include "ZuBUnreadableFile.h"
#include "ZuBWebConfigList.h"
#include "ZuBWebTransTool.h"

#include "FCommand.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QDialog;
class QTabWidget;
class ZuBProxyDialog;
class ZuBSettings;
class ZuBWebComboBox;
class ZuBWebView;
class ZuASC_Object;
class ZuSC_AttributeTable;
class ZuSC_CloseTab;
class ZuSC_Edit;
class ZuSC_QuickWidget;
class ZuSC_TabBar;
class ZuSC_WebDrawerItem;
class ZuSC_WebDrawerList;
class ZuSC_WebDrawerSubItem;

// The browser's main window: a QML title bar across the top ("ZuBrowserTitleBar.qml"), a QML
// left drawer down the left ("ZuBrowserLeft.qml": user data, favourite sites, shopping guides)
// and a tab widget of web views filling the rest; the window is the context object
// "ZuBrowserData" of both screens.
//
// Construction is the browser's start: the system proxy is applied, the configuration is
// downloaded (ZuBConfigDownload; whatever it gives, the local files are then read), "browser.xml"
// is loaded and "user.config" merged in, the screens are made and wired, the tabs of the last
// run ("history.txt") are reopened and one more tab opens the home page. Every file lies in the
// working folder.
//
// The views list, the tab widget's pages and the title bar's tab strip always have the same
// length and order. Slots that take a tab index ignore one outside [0, count): the strip's
// signals arrive queued and may name a tab that has gone since. A closed tab's view leaves the
// window at once and is deleted once control returns to the event loop.
//
// Modal dialogs (the logo menu, the double-click question, the favourites window, message
// boxes, a notice) are run by the dialog runner: exec by default; tests answer them.
//
// Offered, and connected by nothing here: RecvCommand shows a notice that the command server
// pushes to the command client "client" (a build that wants notices connects that client's
// RecvCommand to it, directly or queued); updateUserOptionsClicked fills an address combo box
// with the visited pages that match its text.
class ZUBROWSER_EXPORT ZuBrowser : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString changeText READ changeText NOTIFY textChanged)
    Q_PROPERTY(QString textColor READ textColor NOTIFY textColorChanged)
    Q_PROPERTY(bool hideRightArea READ hideRightArea NOTIFY hideRightAreaChanged)

public:
    static constexpr int TitleBarHeight = 98;
    static constexpr int LeftDrawerWidth = 294;

    // Runs a modal dialog and returns its result; content is the screen it frames (null for a
    // message box).
    using DialogRunner = std::function<int(QDialog &dialog, QObject *content)>;

    // settings: the service host and port, product title, home and forum pages (read here).
    explicit ZuBrowser(const ZuBSettings &settings, QWidget *parent = nullptr);
    ~ZuBrowser() override;

    // Copies one configuration file into the working folder (ZuBConfigDownload::download).
    bool download(const QByteArray &fileName, const QString &baseAddress, int timeoutMs);

    // "恢复" while the current view's translation is on, else "翻译".
    QString changeText() const;
    // The translate button's caption colour for the current view (white without one).
    QString textColor() const;
    // "red" while a translated share lies strictly between 0.0001 and 0.9999 (the page is partly
    // translated), else "white".
    static QString translateButtonColor(double share);
    bool hideRightArea() const { return m_hideRightArea; }

    void setDialogRunner(DialogRunner runner);

    const QList<ZuBWebView *> &views() const { return m_views; }
    QTabWidget *tabWidget() const { return m_tabWidget; }
    ZuSC_TabBar *tabStrip() const { return m_tabStrip; }
    ZuSC_QuickWidget *titleBar() const { return m_titleBar; }
    ZuSC_QuickWidget *leftDrawer() const { return m_leftDrawer; }
    ZuBOOption &option() { return m_option; }
    const ZuBConfigAdmini &configAdmini() const { return m_configAdmini; }
    const ZuBWebConfigList &configList() const { return m_configList; }
    const ZuBBigStepList &bigSteps() const { return m_bigSteps; }
    ZuBConfigDownload &configDownload() { return m_download; }
    QUrl homeUrl() const;
    QUrl forumUrl() const;
    // The proxy settings opened by the logo menu; null while none is open.
    ZuBProxyDialog *proxyDialog() const;

    // Called from QML.
    Q_INVOKABLE void internetClicked();
    Q_INVOKABLE void proxyClicked();
    Q_INVOKABLE void hideLeftClicked(bool isVisible);
    Q_INVOKABLE void hideRightClicked(bool isVisible);
    Q_INVOKABLE bool getIsUserClickTrans();

signals:
    void userOptionsChanged(int column);
    void textChanged();
    void textColorChanged();
    void hideRightAreaChanged();

public slots:
    void startBtnClicked();
    void backBtnClicked();
    void toBtnClicked();
    void refreshBtnClicked();
    void favoriteBtnClicked();
    void favoriteBtnClicked(int index);
    void feedbackBtnClicked();
    void transBtnClicked();
    void createUrlCombox();
    void updateUrlEdit(QString url);
    void goBtnClicked(QString url);
    void goBtnClicked();
    void createNewTab();
    void tabClosed(int index);
    void rightTabClosed(int index);
    void leftTabClosed(int index);
    void copyTabClicked(ZuSC_CloseTab *tab);
    void tabClicked(int index);
    void tabDoubleClicked(int index);
    void beginLoad(ZuBWebView *view);
    void endLoad(ZuBWebView *view);
    void curWebViewChanged(int index);
    void createNewTab(ZuBWebView *view, QUrl url);
    // A command of the command client "client" (any other sender is ignored): id and right code
    // 0 are acknowledged; with state 0 and "hasQML" 1 the notice "mainQML" is written to
    // "main.qml" and shown, once control is back in the event loop, in a modal dialog of
    // "widthQML" x "heightQML" bounded by ZuBNoticeView::boundedSize.
    void RecvCommand(FCommand command);
    void subViewClicked(ZuSC_WebDrawerSubItem *item);
    void deleteSubViewClicked(ZuSC_WebDrawerSubItem *item);
    void deleteViewClicked(ZuSC_WebDrawerItem *item);
    void saveUserInfo();
    int getSysRootWebListCount();
    void pushEnter();
    // The visits matching the combo box's text become its list; userOptionsChanged gives their
    // number.
    void updateUserOptionsClicked(ZuBWebComboBox *comboBox);
    void openNewTab(QString url);
    void configChange(int index);
    void showImage(QString imagePath);

    int _findIndex(ZuBWebView *view) const;
    void _insertBackWebView(int index, QUrl url);
    // Writes the option model to "user.config"; false when it could not be written.
    bool _saveUserData();
    // The same; unsealed gets the secrets whose new value could not be protected (not saved),
    // keyState why. After a save, rows that stood for a value stored but unreadable show the
    // value saved in its place, in the drawer and in every tab's form panel.
    bool writeUserData(QStringList *unsealed, ZuBSecretKeyState *keyState = nullptr);
    void _loadUserData();
    void _addUserlink(QString url, QString title);
    void _showLeftWebList();
    void _showLeftWebListOfStep();
    ZuBWebView *_getCurrentWeb() const;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupForm();
    ZuSC_QuickWidget *createScreen(const QString &source);
    void logScreenErrors(ZuSC_QuickWidget *host);
    void wireControls();
    void layOut();
    void fillUserInfoTable();
    QStringList rowTitles(const QStringList &names) const;
    // The titles of rowTitles, quoted and joined for a box.
    QString rowNames(const QStringList &names) const;
    // The form panel's commit (a view's saveOption): saves the user's file, and tells the user
    // only of a secret it could not save.
    void saveCommittedForm();
    // Saves the user's file and tells the user of a secret that could not be protected, and why,
    // offering once to give up the secrets protected before (then saving again); tellOutcome:
    // also of a success or a failed write. saveButton names the button that saves again.
    void saveAndTell(const QString &saveButton, bool tellOutcome);
    // The box for secrets a save could not protect; true when the user chose, in it, to give up
    // the secrets protected before (offered only when mayGiveUp and the key allows it).
    bool tellUnsealed(const QStringList &unsealed, const ZuBSecretKeyState &key, const QString &saveButton,
                      bool mayGiveUp);
    // The drawer's and the form panels' rows that stood for a value stored but unreadable, whose
    // variable a save has since written anew.
    void showSavedValues();
    void reopenTabs();
    // A control of the title bar or of the left drawer by name; null (and a log line) when the
    // screen lacks it.
    ZuASC_Object *titleControl(const QString &name) const;
    ZuASC_Object *leftControl(const QString &name) const;
    ZuSC_Edit *addressBar() const;

    // The page's tab and the strip's tab of view show its page title.
    void showTabTitle(ZuBWebView *view);
    // Takes tab index out of the three lists (its view is deleted later).
    void removeTabAt(int index);
    // Makes index current in the tab widget and the strip and shows its view's address.
    void makeCurrent(int index);
    void appendTab(const QUrl &url);
    void addFavorite(ZuBWebView *view);
    void loadGuide(const QString &configName);
    // Removes entry id (a group with its sites, or one site) from the favourites and saves them;
    // the drawer list it is to leave.
    ZuSC_WebDrawerList *forgetSites(const QUuid &id);
    int runDialog(QDialog &dialog, QObject *content);
    void showMessage(bool ok, const QString &title, const QString &text);
    void openProxyDialog();
    void showNotice(const QByteArray &document, const QSize &asked);

    ZuBConfigAdmini m_configAdmini;
    ZuBWebConfigList m_configList;
    ZuBBigStepList m_bigSteps;
    ZuBOOption m_option;
    // "user.config" when it could not be read: kept aside before the first save.
    ZuBUnreadableFile m_unreadableUserFile;
    ZuSC_TabBar *m_tabStrip = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    ZuSC_QuickWidget *m_titleBar = nullptr;
    ZuSC_QuickWidget *m_leftDrawer = nullptr;
    QList<ZuBWebView *> m_views;
    bool m_hideRightArea = false;

    QString m_serviceHost;
    int m_configPort;
    QString m_productTitle;
    QString m_homeUrl;
    QString m_forumUrl;
    // The word and currency services of every tab's tool.
    ZuBWebTransTool::Config m_toolConfig;
    ZuBConfigDownload m_download;
    ZuSC_AttributeTable *m_userInfoTable = nullptr;
    DialogRunner m_dialogRunner;
    QPointer<ZuBProxyDialog> m_proxyDialog;
};
