// The main window's left drawer: the user data table and its save, the favourite sites, the
// shopping guides and the picture window.
#include "ZuBrowser.h"
#include "ZuBAddress.h"
#include "ZuBConfigName.h"
#include "ZuBSecretKeyState.h"
#include "ZuBShowImage.h"
#include "ZuBWebView.h"

#include "ZuLog.h"
#include "ZuPopDialog.h"
#include "ZuSC_AttributeItem.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_WebBigStepList.h"
#include "ZuSC_WebConfig.h"
#include "ZuSC_WebConfigList.h"
#include "ZuSC_WebDrawerItem.h"
#include "ZuSC_WebDrawerList.h"
#include "ZuSC_WebDrawerSubItem.h"
#include "ZuSC_WebStepImage.h"
#include "ZuSC_WebStepItem.h"
#include "ZuSC_WebStepList.h"

#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QQmlContext>
#include <QTabWidget>

namespace {

const char PictureSource[] = "qrc:/ZuBrowser/ZuBPicture.qml";

// What QML's Image takes for a guide picture: an address as it is, a file of the working
// folder as a file address.
QString pictureSource(const QString &imagePath)
{
    const QUrl url(imagePath);
    if (!url.scheme().isEmpty() && url.scheme().size() > 1)
        return imagePath;
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(imagePath)).toString();
}

} // namespace

void ZuBrowser::fillUserInfoTable()
{
    if (!m_userInfoTable)
        return;
    // A row bound to a secret (a variable an isEncryption item binds, or one the user's file holds
    // sealed) is shown masked.
    const QSet<QString> secrets = m_option.secretVariableNames();
    const ZuBOVarSheet &variables = m_option.varSheet();
    for (const ZuBOUserInfoItem *item : m_option.userInfo().items()) {
        const QString name = item->bindVarName();
        const QString text = variables.contains(name) ? variables.value(name) : item->itemValue();
        auto *row = new ZuSC_AttributeItem(item->itemTitle(), text, false, secrets.contains(name), 0, false,
                                           QStringList(), false, QString(), nullptr, QUuid());
        // A stored secret that cannot be read shows as such: its field stays empty (an empty row
        // saved keeps what is stored).
        row->setPlaceholderText(variables.placeholderFor(name));
        m_userInfoTable->addAttributeItems(row);
    }
}

// For each variable of names, the caption of the first user row bound to it, else of the first
// sheet item bound to it, else its name.
QStringList ZuBrowser::rowTitles(const QStringList &names) const
{
    QStringList titles;
    for (const QString &name : names) {
        QString title;
        for (const ZuBOUserInfoItem *item : m_option.userInfo().items()) {
            if (item->bindVarName() == name) {
                title = item->itemTitle();
                break;
            }
        }
        for (const ZuBORegexSheet *sheet : m_option.sheets()) {
            for (const ZuBOSheetItem *item : sheet->items()) {
                if (title.isEmpty() && item->bindVarName() == name)
                    title = item->title();
            }
        }
        titles << (title.isEmpty() ? name : title);
    }
    return titles;
}

void ZuBrowser::saveUserInfo()
{
    if (!m_userInfoTable)
        return;
    const QList<ZuSC_AttributeItem *> rows = m_userInfoTable->getAttributeItems();
    const QList<ZuBOUserInfoItem *> &items = m_option.userInfo().items();
    for (int i = 0; i < items.size() && i < rows.size(); ++i)
        m_option.varSheet().setIfExists(items.at(i)->bindVarName(), rows.at(i)->qml_GetItemText());
    saveAndTell(QStringLiteral("保存信息"), true);
}

void ZuBrowser::saveCommittedForm()
{
    saveAndTell(QStringLiteral("提交表单"), false);
}

void ZuBrowser::saveAndTell(const QString &saveButton, bool tellOutcome)
{
    // The old secrets are given up at most once a save: the box that may follow offers it no
    // more, so no box comes back for ever.
    bool mayGiveUp = true;
    for (;;) {
        QStringList unsealed;
        ZuBSecretKeyState key;
        if (!writeUserData(&unsealed, &key)) {
            if (tellOutcome)
                showMessage(false, QStringLiteral("保存失败"), QStringLiteral("个人信息保存失败！"));
            return;
        }
        if (unsealed.isEmpty()) {
            if (tellOutcome || !mayGiveUp)
                showMessage(true, QStringLiteral("保存成功"), QStringLiteral("个人信息保存成功！"));
            return;
        }
        if (!tellUnsealed(unsealed, key, saveButton, mayGiveUp))
            return;
        // The user gave the secrets protected before up: the save is made again without them.
        mayGiveUp = false;
        QString keptAside;
        ZuBSecretKeyState why;
        if (!m_option.giveUpProtectedSecrets(&keptAside, &why)) {
            showMessage(false, QStringLiteral("保存未完成"),
                        QStringLiteral("原来的保密信息没有放弃，%1没有保存：%2。\n%3")
                            .arg(rowNames(unsealed), why.userText(), why.advice(saveButton)));
            return;
        }
    }
}

QString ZuBrowser::rowNames(const QStringList &names) const
{
    return QStringLiteral("“%1”").arg(rowTitles(names).join(QStringLiteral("”、“")));
}

bool ZuBrowser::tellUnsealed(const QStringList &unsealed, const ZuBSecretKeyState &key, const QString &saveButton,
                             bool mayGiveUp)
{
    // Saved but for the secrets: the file keeps what it held for them, if anything.
    const QString names = rowNames(unsealed);
    bool held = false;
    for (const QString &name : unsealed)
        held = held || !m_option.varSheet().storedText(name).isEmpty();
    const QString kept = held ? QStringLiteral("文件中原来保存的%1保持不变，").arg(names) : QString();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("保存未完成"),
                    QStringLiteral("%1没有保存：%2。%3其余个人信息已保存。\n%4")
                        .arg(names, key.userText(), kept, key.advice(saveButton)),
                    QMessageBox::Ok, this);
    // Giving the old secrets up is offered only for a key that is missing or was read and found
    // unusable or not confirmed, and never by default.
    QPushButton *giveUp = nullptr;
    if (mayGiveUp && key.allowsGivingUp()) {
        giveUp = box.addButton(QStringLiteral("放弃原来的保密信息"), QMessageBox::DestructiveRole);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    runDialog(box, nullptr);
    return giveUp && box.clickedButton() == giveUp;
}

void ZuBrowser::showSavedValues()
{
    const ZuBOVarSheet &variables = m_option.varSheet();
    if (m_userInfoTable) {
        const QList<ZuSC_AttributeItem *> rows = m_userInfoTable->getAttributeItems();
        const QList<ZuBOUserInfoItem *> &items = m_option.userInfo().items();
        for (int i = 0; i < items.size() && i < rows.size(); ++i) {
            ZuSC_AttributeItem *row = rows.at(i);
            const QString name = items.at(i)->bindVarName();
            if (row->qml_GetPlaceholderText().isEmpty() || !variables.contains(name) || variables.isUnread(name))
                continue;
            if (row->getItemText().isEmpty())
                row->setItemText(variables.value(name));
            row->setPlaceholderText(QString());
        }
    }
    for (ZuBWebView *view : qAsConst(m_views))
        view->showSavedValues();
}

void ZuBrowser::_showLeftWebList()
{
    if (auto *drawers = qobject_cast<ZuSC_WebDrawerList *>(leftControl(QStringLiteral("webDrawerControl")))) {
        drawers->clear();
        const QList<ZuBOWebItem *> groups = m_option.web().roots();
        for (int i = 0; i < groups.size(); ++i) {
            const ZuBOWebItem *group = groups.at(i);
            ZuSC_WebDrawerItem *drawer = drawers->insertDrawer(i, group->title(), group->isUserCreat(), group->id());
            connect(drawer, &ZuSC_WebDrawerItem::btnClicked, this, &ZuBrowser::deleteViewClicked);
            QList<ZuBOWebItem *> sites;
            m_option.web().children(group->id(), sites);
            for (const ZuBOWebItem *site : qAsConst(sites)) {
                auto *entry = new ZuSC_WebDrawerSubItem;
                entry->setWebTitle(site->title());
                entry->setWebDescription(site->script());
                entry->setWebUrl(site->url());
                entry->setUserAdd(site->isUserCreat());
                entry->setID(site->id());
                drawer->addSubWebItem(entry);
                connect(entry, &ZuSC_WebDrawerSubItem::clicked, this, &ZuBrowser::subViewClicked);
                connect(entry, &ZuSC_WebDrawerSubItem::btnClicked, this, &ZuBrowser::deleteSubViewClicked);
            }
        }
    }

    auto *configs = qobject_cast<ZuSC_WebConfigList *>(leftControl(QStringLiteral("configList")));
    if (configs) {
        configs->clear();
        for (const ZuBWebConfig *config : m_configList.configs())
            configs->addConfig(config->titleName(), config->configName(), false);
        configs->notify_configListChanged();
    }
    m_bigSteps.clear();
    if (configs && !configs->isEmpty())
        loadGuide(configs->getConfig(0)->getConfigName());
    _showLeftWebListOfStep();
}

void ZuBrowser::subViewClicked(ZuSC_WebDrawerSubItem *item)
{
    if (item)
        appendTab(normalizeAddress(item->getWebUrl()));
}

ZuSC_WebDrawerList *ZuBrowser::forgetSites(const QUuid &id)
{
    m_option.web().removeFolder(id);
    _saveUserData();
    return qobject_cast<ZuSC_WebDrawerList *>(leftControl(QStringLiteral("webDrawerControl")));
}

void ZuBrowser::deleteViewClicked(ZuSC_WebDrawerItem *item)
{
    if (!item)
        return;
    if (ZuSC_WebDrawerList *drawers = forgetSites(item->getID()))
        drawers->removeDrawer(item);
}

void ZuBrowser::deleteSubViewClicked(ZuSC_WebDrawerSubItem *item)
{
    if (!item)
        return;
    if (ZuSC_WebDrawerList *drawers = forgetSites(item->getID()))
        drawers->removeSubDrawer(item);
}

void ZuBrowser::configChange(int index)
{
    auto *configs = qobject_cast<ZuSC_WebConfigList *>(leftControl(QStringLiteral("configList")));
    ZuSC_WebConfig *config = configs ? configs->getConfig(index) : nullptr;
    if (!config)
        return;
    m_bigSteps.clear();
    loadGuide(config->getConfigName());
    _showLeftWebListOfStep();
}

void ZuBrowser::loadGuide(const QString &configName)
{
    // The name comes from the configuration server: only a plain file of the working folder.
    if (!isPlainConfigName(configName)) {
        ZU_LOG(zulog::KindError, "1_loadGuide: refused guide file name %s", configName.toUtf8().constData());
        return;
    }
    m_bigSteps.loadFromFile(QDir::current().filePath(configName));
}

void ZuBrowser::_showLeftWebListOfStep()
{
    auto *guide = qobject_cast<ZuSC_WebBigStepList *>(leftControl(QStringLiteral("bigStepList")));
    if (!guide)
        return;
    guide->clear();
    const int width = m_leftDrawer->getWidget()->width() - 40;
    for (const ZuBStepList *steps : m_bigSteps.guides()) {
        ZuSC_WebStepList *list = guide->addStepList(steps->title(), width, false);
        for (const ZuBStepItem *step : steps->steps()) {
            ZuSC_WebStepItem *item = list->addStep(step->step(), step->title(), step->textBeforeUrls(), step->detail(),
                                                   step->url(), step->urlTitle(), width, false);
            connect(item, &ZuSC_WebStepItem::urlClicked, this, &ZuBrowser::openNewTab);
            for (const ZuBStepImage *picture : step->images()) {
                ZuSC_WebStepImage *image = item->addImage(picture->imagePath());
                connect(image, &ZuSC_WebStepImage::imageClicked, this, &ZuBrowser::showImage);
            }
        }
    }
    guide->notify_bigStepChanged();
}

void ZuBrowser::showImage(QString imagePath)
{
    auto *view = new ZuBShowImage;
    auto *dialog = new ZuPopDialog(QWidget::createWindowContainer(view), 1, 1, this);
    connect(view, &ZuBShowImage::rectChanged, dialog, &ZuPopDialog::resizeWithAnimation);
    dialog->move(x() + LeftDrawerWidth, QCursor::pos().y());
    dialog->setOptionset(false, false);
    view->rootContext()->setContextProperty(QStringLiteral("ZuBShowImage"), view);
    view->setSource(QUrl(QLatin1String(PictureSource)));
    view->setImagePath(pictureSource(imagePath));
}
