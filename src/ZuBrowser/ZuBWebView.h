#pragma once

#include "zubrowser_global.h"
#include "ZuBPageTranslater.h"
#include "ZuBWebTransTool.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMessageBox;
class QWebView;
class ZuBOOption;
class ZuBORegexSheet;
class ZuBOSheetItem;
class ZuSC_AttributeTable;
class ZuSC_QuickWidget;
class ZuSC_WebTransTool;
class ZuWebPage;

// One tab of the browser: the page, its translator, the word and currency tool and, on its
// right, the form panel ("ZuWebSheet.qml") that shows the sheet matching the page address and
// fills the page's form from it on "提交表单".
//
// Loads: at load start the requested address is the view's address (written to the tab history
// file under the view's identity); a failed load is reloaded from its requested address up to
// two times, and the third failure in a row reports endLoad. A failed load that a newer load
// has already overtaken is neither reloaded nor reported: the newer load reports itself.
//
// The view's identity is its own address as a number: its key in "history.txt" and the view id
// of its translation jobs. Every view receives every translation answer and keeps its own.
//
// A request of the page that reached no translation server (ClientTranslater::
// sentencesTransFailed) leaves the page as it was; the user is told so, with the client's reason,
// once each time the translation is turned on, when the switch is on as the failure comes or is
// turned on after it. A page the server answered without translations (one already in Chinese,
// say) is no failure.
class ZUBROWSER_EXPORT ZuBWebView : public QWidget
{
    Q_OBJECT

public:
    using Notification = std::function<void()>;
    using ErrorReporter = std::function<void(const QString &message)>;

    static constexpr int MaxLoadAttempts = 3;

    // option: the main window's option model (not owned; may be null: no sheets). notification
    // is called whenever the translation switch changes.
    ZuBWebView(ZuBOOption *option, Notification notification, QWidget *parent = nullptr);
    ~ZuBWebView() override;

    long identity() const;

    void openUrl(const QUrl &url);
    // Walks the page (collecting new texts when collect) and shows the translated texts when the
    // switch is on, the untranslated ones when it is off. True when new texts were sent.
    bool walkPage(bool collect);
    void toggleTranslation();

    // The address: the requested one from load start, the loaded one after a successful load.
    QUrl url() const { return m_address; }
    QString title() const;
    QWebView *webView() const { return m_webView; }
    ZuWebPage *webPage() const { return m_page; }
    // Null until the first openUrl.
    ZuSC_QuickWidget *formPanel() const { return m_formPanel; }
    bool isTranslationOn() const { return m_translationOn; }
    double translatedShare() const { return m_translater.translatedShare(); }
    // The view's rectangle in global coordinates.
    QRect globalRect() const;
    ZuBORegexSheet *currentSheet() const { return m_sheet; }
    int reloadCount() const { return m_reloadCount; }
    QList<int> progressMarks() const { return m_progressMarks; }
    ZuBPageTranslater &pageTranslater() { return m_translater; }
    ZuBWebTransTool &wordTool() { return m_wordTool; }

    // How a commit's configuration error ("配置有问题：" and the key) and a page that could not
    // be translated ("翻译失败：" and the reason) are told; a warning box unless replaced (the
    // translation's does not wait for the user, it comes with an answer).
    void setErrorReporter(ErrorReporter reporter);
    // Rows of the form panel that stood for a value stored but unreadable, whose variable a save
    // has since written anew, show it (a row typed in keeps its text) and say no more that it
    // cannot be read.
    void showSavedValues();

signals:
    void beginLoad(ZuBWebView *view);
    void endLoad(ZuBWebView *view);
    void createNewTab(ZuBWebView *view, QUrl url);
    void saveOption();
    void colorNeedChange();
    // A walk switched the page's title between its texts (the translation was turned on or off,
    // or came back while on).
    void shownTitleChanged(ZuBWebView *view);

public slots:
    void beginLoad();
    void endLoad(bool bSuccess);
    void createNewTab(QUrl url);
    void linkUrl(QUrl url);
    void commitClicked();
    void browserImage(QString path);
    void transOver(QUuid transID, long id, QStringList scentences, double transPercent);
    void transFailed(QUuid transID, long id, QString reason);

    void _preTrans(int process);
    void _matchForm(QString urlStr);
    void _translete(QString srcWord, int srcKind, int destKind);
    void _setNewWord(QString destWord);
    void _currency(QString srcWord, int srcKind, int destKind);
    void _setDestAmount(QString destAmount);

private:
    void createFormPanel();
    void fillSheetTable();
    ZuSC_AttributeTable *sheetTable() const;
    ZuSC_WebTransTool *transToolControl() const;
    // The stored value of the panel row bound to key; throws ZuException("配置有问题：" + key).
    QString panelValue(const QUuid &key) const;
    std::function<QString()> katakanaCallback(const ZuBOSheetItem &item);
    void afterFailedLoad(int serial, const QUrl &failed);
    // Tells the user that the page could not be translated, and why, once per switching on.
    void tellTranslationFailed();

    ZuBORegexSheet *m_sheet = nullptr;
    ZuBOOption *m_option;
    int m_reloadCount = 0;
    ZuSC_QuickWidget *m_formPanel = nullptr;
    QWebView *m_webView = nullptr;
    ZuWebPage *m_page = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QString m_lastUrl;
    bool m_translationOn = false;
    // Why the page's latest request reached no server (empty when it did); told since the switch
    // went on.
    QString m_translationFailure;
    bool m_translationFailureTold = false;
    QPointer<QMessageBox> m_translationFailureBox;
    ZuBPageTranslater m_translater;
    QList<int> m_progressMarks;
    Notification m_notification;
    ZuBWebTransTool m_wordTool;

    QUrl m_address;
    QUrl m_requestedUrl;
    int m_loadSerial = 0;
    ErrorReporter m_errorReporter;
};
