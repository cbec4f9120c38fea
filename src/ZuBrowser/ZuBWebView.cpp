#include "ZuBWebView.h"
#include "SystemProxy.h"
#include "TransUsername.h"
#include "ZuBFillScript.h"
#include "ZuBHistoryRestore.h"
#include "ZuBOOption.h"
#include "ZuBORegexSheet.h"
#include "ZuBOSheetItem.h"
#include "ZuImageDialog.h"
#include "ZuWebPage.h"

#include "ClientTranslater.h"
#include "ZuASC_Object.h"
#include "ZuException.h"
#include "ZuLog.h"
#include "ZuSC_AttributeItem.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_Button.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_WebTransTool.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

namespace {

const char FormPanelSource[] = "qrc:/ZuQtUI/QML22/ZuSC/ZuWebSheet.qml";
const int FormPanelWidth = 300;

QString translationFailedText(const QString &reason)
{
    return QStringLiteral("翻译失败：%1，本页未能翻译。").arg(reason);
}

} // namespace

ZuBWebView::ZuBWebView(ZuBOOption *option, Notification notification, QWidget *parent)
    : QWidget(parent)
    , m_option(option)
    , m_translater([this]() { emit colorNeedChange(); })
    , m_notification(std::move(notification))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZuBWebView"));
    resize(1057, 661);
    m_layout = new QHBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(QStringLiteral("ZuBWebView"));

    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setBrush(QPalette::All, QPalette::Window, QColor(48, 48, 48, 255));
    setPalette(colours);

    m_webView = new QWebView(this);
    m_page = new ZuWebPage(this);
    SystemProxy::instance().applyToApplication();
    m_webView->setPage(m_page);

    connect(m_webView, &QWebView::loadStarted, this, qOverload<>(&ZuBWebView::beginLoad));
    connect(m_webView, &QWebView::loadProgress, this, &ZuBWebView::_preTrans);
    connect(m_webView, &QWebView::loadFinished, this, qOverload<bool>(&ZuBWebView::endLoad));
    connect(m_page, &ZuWebPage::loadLink, this, &ZuBWebView::linkUrl);
    connect(m_page, &ZuWebPage::openLink, this, qOverload<QUrl>(&ZuBWebView::createNewTab));
    connect(&ClientTranslater::instance(), &ClientTranslater::sentencesTransOK, this, &ZuBWebView::transOver);
    connect(&ClientTranslater::instance(), &ClientTranslater::sentencesTransFailed, this, &ZuBWebView::transFailed);
    m_layout->addWidget(m_webView);
}

ZuBWebView::~ZuBWebView()
{
    ZuBHistoryRestore::erasureHistoryUrl(identity());
    delete m_webView;
    m_webView = nullptr;
}

long ZuBWebView::identity() const
{
    return long(reinterpret_cast<qintptr>(this));
}

QString ZuBWebView::title() const
{
    return m_webView->title();
}

QRect ZuBWebView::globalRect() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

void ZuBWebView::setErrorReporter(ErrorReporter reporter)
{
    m_errorReporter = std::move(reporter);
}

void ZuBWebView::openUrl(const QUrl &url)
{
    m_progressMarks.clear();
    m_reloadCount = 0;
    m_webView->setUrl(url);
    ZU_LOG(zulog::KindInfo, "1__openUrl");
    _matchForm(url.toString());
    ZU_LOG(zulog::KindInfo, "2__openUrl");
}

bool ZuBWebView::walkPage(bool collect)
{
    QWebFrame *frame = m_page->mainFrame();
    if (!frame)
        return false;
    const QString title = frame->title();
    const QUuid job = m_translater.translatePage(identity(), frame->documentElement(), m_address.toString(), collect);
    if (m_translationOn)
        m_translater.showTranslated();
    else
        m_translater.showUntranslated();
    if (frame->title() != title)
        emit shownTitleChanged(this);
    return m_translater.jobKeys().contains(job);
}

void ZuBWebView::toggleTranslation()
{
    m_translationOn = !m_translationOn;
    if (m_translationOn)
        m_translationFailureTold = false;
    if (m_notification)
        m_notification();
    const bool sent = walkPage(m_translationOn);
    // Texts sent now are told of with their answer.
    if (m_translationOn && !sent && !m_translationFailure.isEmpty())
        tellTranslationFailed();
}

void ZuBWebView::tellTranslationFailed()
{
    if (m_translationFailureTold)
        return;
    m_translationFailureTold = true;
    const QString text = translationFailedText(m_translationFailure);
    if (m_errorReporter) {
        m_errorReporter(text);
        return;
    }
    if (m_translationFailureBox) {
        m_translationFailureBox->setText(text);
        m_translationFailureBox->raise();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    m_translationFailureBox = box;
    box->show();
}

void ZuBWebView::beginLoad()
{
    ++m_loadSerial;
    // url() still names the previous page here; the requested address is the new one.
    m_requestedUrl = m_page->mainFrame()->requestedUrl();
    m_address = m_requestedUrl;
    const QString address = m_requestedUrl.toString();
    if (address != m_lastUrl) {
        m_lastUrl = address;
        m_translationFailure.clear();
        if (m_translationOn) {
            m_translationOn = false;
            if (m_notification)
                m_notification();
        }
        ZuBHistoryRestore::insertHistoryUrl(identity(), address);
    }
    m_translater.clearShown();
    emit beginLoad(this);
}

void ZuBWebView::_preTrans(int process)
{
    if (process % 20 == 0 && !m_progressMarks.contains(process))
        m_progressMarks.append(process);
}

void ZuBWebView::endLoad(bool bSuccess)
{
    if (bSuccess) {
        m_reloadCount = 0;
        const QUrl loaded = m_page->mainFrame()->url();
        if (!loaded.isEmpty())
            m_address = loaded;
        walkPage(true);
        _matchForm(m_address.toString());
        emit endLoad(this);
        return;
    }
    // A load cancelled by a newer one fails just before the newer one starts: decide once the
    // engine is done.
    const int serial = m_loadSerial;
    const QUrl failed = m_requestedUrl;
    QTimer::singleShot(0, this, [this, serial, failed]() { afterFailedLoad(serial, failed); });
}

void ZuBWebView::afterFailedLoad(int serial, const QUrl &failed)
{
    if (serial != m_loadSerial)
        return;
    ++m_reloadCount;
    if (m_reloadCount < MaxLoadAttempts) {
        m_webView->setUrl(failed);
        return;
    }
    emit endLoad(this);
}

void ZuBWebView::linkUrl(QUrl url)
{
    if (url != m_webView->url())
        openUrl(url);
}

void ZuBWebView::createNewTab(QUrl url)
{
    emit createNewTab(this, url);
}

void ZuBWebView::transOver(QUuid transID, long id, QStringList scentences, double transPercent)
{
    Q_UNUSED(transPercent)
    if (id != identity())
        return;
    // An answer for texts of an earlier page says nothing of this one. A failed request's
    // failure follows its answer.
    if (m_translater.jobKeys().contains(transID))
        m_translationFailure.clear();
    m_translater.setTranslations(transID, scentences);
    walkPage(false);
}

void ZuBWebView::transFailed(QUuid transID, long id, QString reason)
{
    if (id != identity() || !m_translater.jobKeys().contains(transID))
        return;
    m_translationFailure = reason;
    if (m_translationOn)
        tellTranslationFailed();
}

void ZuBWebView::_matchForm(QString urlStr)
{
    ZU_LOG(zulog::KindInfo, "1_matchForm");
    m_sheet = m_option ? m_option->_findRegexSheet(urlStr) : nullptr;
    ZU_LOG(zulog::KindInfo, "1.0_matchForm");
    if (m_formPanel) {
        ZU_LOG(zulog::KindInfo, "3_matchForm");
        m_formPanel->setIsNeedSheet(m_sheet != nullptr);
        if (m_sheet)
            fillSheetTable();
        ZU_LOG(zulog::KindInfo, "7_matchForm");
        return;
    }
    ZU_LOG(zulog::KindInfo, "4_matchForm");
    createFormPanel();
    ZU_LOG(zulog::KindInfo, "5_matchForm");
    if (!m_sheet) {
        m_formPanel->setIsNeedSheet(false);
        ZU_LOG(zulog::KindInfo, "6_matchForm");
        return;
    }
    fillSheetTable();
    ZU_LOG(zulog::KindInfo, "7_matchForm");
}

void ZuBWebView::createFormPanel()
{
    m_formPanel = new ZuSC_QuickWidget(this);
    QWidget *panel = m_formPanel->getWidget();
    panel->setMinimumWidth(FormPanelWidth);
    panel->setMaximumWidth(FormPanelWidth);
    m_formPanel->setSource(QUrl(QLatin1String(FormPanelSource)));
    if (ZuSC_WebTransTool *tool = transToolControl()) {
        connect(tool, &ZuSC_WebTransTool::translete, this, &ZuBWebView::_translete);
        connect(tool, &ZuSC_WebTransTool::currency, this, &ZuBWebView::_currency);
    }
    connect(&m_wordTool, &ZuBWebTransTool::transOver, this, &ZuBWebView::_setNewWord);
    connect(&m_wordTool, &ZuBWebTransTool::currencyOver, this, &ZuBWebView::_setDestAmount);
    m_layout->addWidget(panel);
    ZuSC_ObjectCore *core = m_formPanel->getCoreObejct();
    if (auto *commit = qobject_cast<ZuSC_Button *>(core->findControlByName(QStringLiteral("commitBtn"))))
        connect(commit, &ZuSC_Button::clicked, this, &ZuBWebView::commitClicked);
    if (ZuSC_AttributeTable *table = sheetTable()) {
        table->setAttributeTitle(QStringLiteral("表单项目"));
        table->setAttributeValueTitle(QStringLiteral("表单内容"));
    }
}

ZuSC_AttributeTable *ZuBWebView::sheetTable() const
{
    if (!m_formPanel)
        return nullptr;
    return qobject_cast<ZuSC_AttributeTable *>(
        m_formPanel->getCoreObejct()->findControlByName(QStringLiteral("webSheetAttribute")));
}

ZuSC_WebTransTool *ZuBWebView::transToolControl() const
{
    if (!m_formPanel)
        return nullptr;
    return qobject_cast<ZuSC_WebTransTool *>(m_formPanel->getCoreObejct()->findControlByName(QStringLiteral("webTool")));
}

void ZuBWebView::fillSheetTable()
{
    ZuSC_AttributeTable *table = sheetTable();
    if (!table || !m_sheet)
        return;
    table->clearAll();
    for (const ZuBOSheetItem *item : m_sheet->items()) {
        const QString name = item->bindVarName();
        const bool bound = m_option && m_option->varSheet().contains(name);
        const QString value = bound ? m_option->varSheet().value(name) : item->value();
        // A value the user's file holds sealed stays masked, also once the item is no longer
        // marked secret.
        const bool secret = item->isEncryption() || (bound && m_option->isSecretVariable(name));
        auto *row = new ZuSC_AttributeItem(item->title(), item->displayText(value), !item->editEnable(),
                                           secret, 0, item->isChoice(), item->choiceTitles(),
                                           item->isKatakana(), item->buttonTitle(), katakanaCallback(*item),
                                           item->keyGuid());
        if (bound)
            row->setPlaceholderText(m_option->varSheet().placeholderFor(name));
        table->addAttributeItems(row);
    }
}

void ZuBWebView::showSavedValues()
{
    ZuSC_AttributeTable *table = sheetTable();
    if (!table || !m_sheet || !m_option)
        return;
    const ZuBOVarSheet &variables = m_option->varSheet();
    const QList<ZuSC_AttributeItem *> rows = table->getAttributeItems();
    const QList<ZuBOSheetItem *> &items = m_sheet->items();
    for (int i = 0; i < items.size() && i < rows.size(); ++i) {
        ZuSC_AttributeItem *row = rows.at(i);
        const QString name = items.at(i)->bindVarName();
        if (row->qml_GetPlaceholderText().isEmpty() || !variables.contains(name) || variables.isUnread(name))
            continue;
        if (row->getItemText().isEmpty())
            row->setItemText(items.at(i)->displayText(variables.value(name)));
        row->setPlaceholderText(QString());
    }
}

std::function<QString()> ZuBWebView::katakanaCallback(const ZuBOSheetItem &item)
{
    return [view = QPointer<ZuBWebView>(this), source = item.transFromGuid()]() -> QString {
        // Copies: the row holding this callback, and this view, may go during the conversion.
        const QPointer<ZuBWebView> guard = view;
        const QUuid key = source;
        ZuSC_AttributeTable *table = guard ? guard->sheetTable() : nullptr;
        ZuSC_AttributeItem *row = table && !key.isNull() ? table->findItemByBindGuid(key) : nullptr;
        if (!row)
            return QStringLiteral("无");
        const QString katakana = TransUsername::instance().trans(row->getItemText());
        return guard ? katakana : QString();
    };
}

QString ZuBWebView::panelValue(const QUuid &key) const
{
    const ZuBOSheetItem *item = m_sheet ? m_sheet->itemByKeyGuid(key) : nullptr;
    ZuSC_AttributeTable *table = sheetTable();
    const ZuSC_AttributeItem *row = table ? table->findItemByBindGuid(key) : nullptr;
    if (!item || !row)
        throw ZuException(QStringLiteral("配置有问题：") + key.toString());
    return item->storedValue(row->getItemText());
}

void ZuBWebView::commitClicked()
{
    ZuSC_AttributeTable *table = sheetTable();
    if (!m_sheet || !table)
        return;
    const QList<ZuSC_AttributeItem *> rows = table->getAttributeItems();
    QWebFrame *frame = m_page->mainFrame();
    const QList<ZuBOSheetItem *> &items = m_sheet->items();
    for (int i = 0; i < items.size(); ++i) {
        const ZuBOSheetItem &item = *items.at(i);
        QString value;
        try {
            value = item.composeValue([this](const QUuid &key) { return panelValue(key); });
        } catch (const ZuException &e) {
            ZU_LOG(zulog::KindError, "1_commitClicked: item %d has no panel row", i);
            if (m_errorReporter)
                m_errorReporter(e.message());
            else
                QMessageBox::warning(this, QStringLiteral("提示"), e.message());
            return;
        }
        const QString name = item.bindVarName();
        if (m_option && m_option->varSheet().contains(name)) {
            if (i < rows.size())
                m_option->varSheet().insert(name, item.storedValue(rows.at(i)->getItemText()));
            else
                ZU_LOG(zulog::KindInfo, "2_commitClicked: item %d has no row, variable kept", i);
        }
        const QList<ZuBOSheetItemCmd *> &cmds = item.cmds();
        for (int j = 0; j < cmds.size(); ++j) {
            const ZuBFillScript::Check check = ZuBFillScript::check(item.kind(), *cmds.at(j));
            if (check != ZuBFillScript::Usable) {
                ZU_LOG(zulog::KindInfo, "3_commitClicked: item %d command %d skipped (%d)", i, j, int(check));
                continue;
            }
            if (frame)
                frame->evaluateJavaScript(ZuBFillScript::build(item.kind(), *cmds.at(j), value));
        }
    }
    emit saveOption();
}

void ZuBWebView::browserImage(QString path)
{
    ZuImageDialog dialog(path, this);
    dialog.exec();
}

void ZuBWebView::_translete(QString srcWord, int srcKind, int destKind)
{
    if (ZuSC_WebTransTool *tool = transToolControl())
        m_wordTool.translete(srcWord, tool->getOldWordCode(srcKind), tool->getNewWordCode(destKind));
}

void ZuBWebView::_setNewWord(QString destWord)
{
    if (ZuSC_WebTransTool *tool = transToolControl())
        tool->setNewWord(destWord);
}

void ZuBWebView::_currency(QString srcWord, int srcKind, int destKind)
{
    if (ZuSC_WebTransTool *tool = transToolControl())
        m_wordTool.currency(srcWord, tool->getSrcMoneyKindCode(srcKind), tool->getDestMoneyKindCode(destKind));
}

void ZuBWebView::_setDestAmount(QString destAmount)
{
    if (ZuSC_WebTransTool *tool = transToolControl())
        tool->setDestAmount(destAmount);
}
