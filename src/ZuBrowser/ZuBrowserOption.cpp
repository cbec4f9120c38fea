/*
 * Builds the options editor: a window of tab pages in which a table and a small form edit one kind
 * of entry held in m_option. The click handlers share one path: check the form, change m_option,
 * rebuild the table from it, then save the whole option file. Tables are plain views, and a row
 * number doubles as the index into the matching list of m_option, so both must keep the same
 * order. Pages depend on one another: the chosen group decides the sites shown, the chosen sheet
 * its items, and the chosen item its commands, so a refresh always runs downwards through these
 * pages.
 */
#include "ZuBrowserOption.h"
#include "ZuBFillScript.h"
#include "ZuBORegexSheet.h"
#include "ZuBOSheetItem.h"
#include "ZuBOSheetItemCmd.h"
#include "ZuBOUserInfoItem.h"
#include "ZuBOWebItem.h"

#include "ZuLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <cstdio>

namespace {

const char MessageTitle[] = "提示信息";
const char QuestionTitle[] = "提示";
// First entry of the variable and source lists of the sheet item page. Code that reads or sets
// those lists treats index 0 as no choice, so this entry has to stay first.
const char NoChoice[] = "无";
// What the user-information page's variable list shows with no row chosen.
const char DefaultUserInfoVariable[] = "age";

QString yesNo(bool value)
{
    return value ? QStringLiteral("是") : QStringLiteral("否");
}

// Turns a UTF-8 literal or one of the constants above into a QString; QStringLiteral could not
// take the constants, as it accepts literals only.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Creates all pages first, then loads the option file, then fills the tables. The order matters
// because the refresh methods at the end write into widgets of several pages.
ZuBrowserOption::ZuBrowserOption(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(text("选项编辑器"));
    auto *layout = new QVBoxLayout(this);
    m_sourceNotice = new QLabel(this);
    m_sourceNotice->setObjectName(QStringLiteral("sourceNotice"));
    // Plain text keeps a file path with characters such as < or & from being read as markup.
    m_sourceNotice->setTextFormat(Qt::PlainText);
    m_sourceNotice->setWordWrap(true);
    m_sourceNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_sourceNotice);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_pages);

    // addPage() hands the new table back through the member passed by reference and returns the
    // form, which the following calls fill with this page's fields.
    QFormLayout *form = addPage(QStringLiteral("web"), text("网站"), {text("网站名称"), text("网址")}, m_webTable,
                                &ZuBrowserOption::onWebAddClicked, &ZuBrowserOption::onWebChangeClicked,
                                &ZuBrowserOption::onWebDelClicked, &ZuBrowserOption::onWebSelectedChanged);
    m_webTitle = addLineEdit(form, QStringLiteral("webTitle"), text("网站名称"));
    m_webUrl = addLineEdit(form, QStringLiteral("webUrl"), text("网址"));

    form = addPage(QStringLiteral("subWeb"), text("子网站"), {text("子网站名称"), text("网址")}, m_subWebTable,
                   &ZuBrowserOption::onSubWebAddClicked, &ZuBrowserOption::onSubWebChangeClicked,
                   &ZuBrowserOption::onSubWebDelClicked, &ZuBrowserOption::onSubWebSelectedChanged);
    m_subWebTitle = addLineEdit(form, QStringLiteral("subWebTitle"), text("子网站名称"));
    m_subWebUrl = addLineEdit(form, QStringLiteral("subWebUrl"), text("网址"));
    m_subWebScript = new QPlainTextEdit(this);
    m_subWebScript->setObjectName(QStringLiteral("subWebScript"));
    // The last row of the form holds the buttons, so rowCount() - 1 is the place just above them.
    form->insertRow(form->rowCount() - 1, text("描述"), m_subWebScript);
    m_subWebShowScript = addCheckBox(form, QStringLiteral("subWebShowScript"), text("显示描述"));
    m_subWebShowUrl = addCheckBox(form, QStringLiteral("subWebShowUrl"), text("显示网址"));

    form = addPage(QStringLiteral("var"), text("变量"), {text("变量名"), text("变量值")}, m_varTable,
                   &ZuBrowserOption::onVarAddClicked, &ZuBrowserOption::onVarChangeClicked,
                   &ZuBrowserOption::onVarDelClicked, &ZuBrowserOption::onVarSelectedChanged);
    m_varName = addLineEdit(form, QStringLiteral("varName"), text("变量名"));
    m_varValue = addLineEdit(form, QStringLiteral("varValue"), text("变量值"));

    form = addPage(QStringLiteral("userInfo"), text("用户信息"), {text("标题"), text("值"), text("变量")},
                   m_userInfoTable, &ZuBrowserOption::onUserInfoAddClicked,
                   &ZuBrowserOption::onUserInfoChangeClicked, &ZuBrowserOption::onUserInfoDelClicked,
                   &ZuBrowserOption::onUserInfoSelectedChanged);
    m_userInfoTitle = addLineEdit(form, QStringLiteral("userInfoTitle"), text("标题"));
    m_userInfoVar = addComboBox(form, QStringLiteral("userInfoVar"), text("变量"));

    form = addPage(QStringLiteral("sheet"), text("表单"), {text("表单名称"), text("图片"), text("网址规则")},
                   m_sheetTable, &ZuBrowserOption::onSheetAddClicked, &ZuBrowserOption::onSheetChangeClicked,
                   &ZuBrowserOption::onSheetDelClicked, &ZuBrowserOption::onSheetSelectedChanged);
    m_sheetTitle = addLineEdit(form, QStringLiteral("sheetTitle"), text("表单名称"));
    m_sheetImage = addLineEdit(form, QStringLiteral("sheetImage"), text("图片"));
    auto *imageButton = new QPushButton(text("选择图片"), this);
    imageButton->setObjectName(QStringLiteral("sheetImageChoose"));
    connect(imageButton, &QPushButton::clicked, this, &ZuBrowserOption::onImageDirClicked);
    form->insertRow(form->rowCount() - 1, QString(), imageButton);
    m_sheetRegex = addLineEdit(form, QStringLiteral("sheetRegex"), text("网址规则"));

    form = addPage(QStringLiteral("sheetItem"), text("表单项"),
                   {text("标题"), text("值"), text("变量"), text("可编辑"), text("隐藏输入"), text("类型"),
                    text("来源")},
                   m_sheetItemTable, &ZuBrowserOption::onSheetItemAddClicked,
                   &ZuBrowserOption::onSheetItemChangeClicked, &ZuBrowserOption::onSheetItemDelClicked,
                   &ZuBrowserOption::onSheetItemSelectedChanged);
    m_sheetItemTitle = addLineEdit(form, QStringLiteral("sheetItemTitle"), text("标题"));
    m_sheetItemVar = addComboBox(form, QStringLiteral("sheetItemVar"), text("变量"));
    m_sheetItemValue = addLineEdit(form, QStringLiteral("sheetItemValue"), text("值"));
    m_sheetItemKind = addComboBox(form, QStringLiteral("sheetItemKind"), text("类型"));
    m_sheetItemKind->addItems(ZuBOSheetItem::kindTitles());
    // Connected after the kinds are added: the first entry put into an empty combo box changes its
    // index from -1 to 0, and the slot would then use m_sheetItemChoices before it is created
    // below.
    connect(m_sheetItemKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZuBrowserOption::onComboBoxCurTextChanged);
    m_sheetItemChoices = new QPlainTextEdit(this);
    m_sheetItemChoices->setObjectName(QStringLiteral("sheetItemChoices"));
    // Matches the state without a chosen item; onComboBoxCurTextChanged() enables it for the kinds
    // that have choices.
    m_sheetItemChoices->setEnabled(false);
    form->insertRow(form->rowCount() - 1, text("选项"), m_sheetItemChoices);
    m_sheetItemSource = addComboBox(form, QStringLiteral("sheetItemSource"), text("来源"));
    m_sheetItemEditable = addCheckBox(form, QStringLiteral("sheetItemEditable"), text("可编辑"));
    m_sheetItemHidden = addCheckBox(form, QStringLiteral("sheetItemHidden"), text("隐藏输入"));

    form = addPage(QStringLiteral("sheetItemCmd"), text("表单命令"),
                   {text("元素ID"), text("属性名"), text("属性值"), text("使用表单值")}, m_cmdTable,
                   &ZuBrowserOption::onSheetItemCmdAddClicked, &ZuBrowserOption::onSheetItemCmdChangeClicked,
                   &ZuBrowserOption::onSheetItemCmdDelClicked, &ZuBrowserOption::onSheetItemCmdSelectedChanged);
    m_cmdTagId = addLineEdit(form, QStringLiteral("sheetItemCmdTagId"), text("元素ID"));
    m_cmdPropertyName = addLineEdit(form, QStringLiteral("sheetItemCmdPropertyName"), text("属性名"));
    m_cmdPropertyValue = addLineEdit(form, QStringLiteral("sheetItemCmdPropertyValue"), text("属性值"));
    m_cmdUseSheetValue = addCheckBox(form, QStringLiteral("sheetItemCmdUseSheetValue"), text("使用表单值"));

    // Says which file the tables show, or where the editor looked when they start empty.
    const QString source = sourceFilePath();
    // Changes go to this path even when the options were read from the browser's file, so the
    // notice names both.
    const QString target = ZuBOOption::editorFilePath();
    if (!QFile::exists(source)) {
        // The two-argument arg() replaces both places of %1 with the target and does it in one
        // pass, so a percent sign inside a path is not taken for a placeholder.
        m_sourceNotice->setText(text("没有找到选项文件（找过 %1 和 %2），从空白开始；修改保存到 %1")
                                    .arg(target, ZuBOOption::browserFilePath()));
    } else if (m_option.loadFromFile(source)) {
        m_sourceLoaded = true;
        m_sourceNotice->setText(text("选项文件：%1；修改保存到 %2").arg(source, target));
    } else {
        m_sourceNotice->setText(text("选项文件 %1 无法读取，从空白开始；修改保存到 %2").arg(source, target));
        // When it is the file the changes go to, it is kept aside before the first one.
        if (source == target)
            m_unreadableSource.noteRead(source, false);
    }
    if (m_sourceLoaded)
        ZU_LOG(zulog::KindInfo, "options editor: loaded %s", source.toUtf8().constData());
    else
        ZU_LOG(zulog::KindError, "options editor: cannot read %s, starting empty", source.toUtf8().constData());

    // The variables come before the user rows and the sheets, because those pages select a
    // variable in lists that onVarUpdateData() fills. Sites, sheet items and commands need no call
    // here, as the refresh of the page above them reaches them.
    onWebUpdateData();
    onVarUpdateData();
    onUserInfoUpdateData();
    onSheetUpdateData();
}

ZuBrowserOption::~ZuBrowserOption() = default;

// The editor's own file wins as soon as it exists; the browser's file is read only until then.
// After a first successful save the next start therefore opens the edited file.
QString ZuBrowserOption::sourceFilePath()
{
    const QString edited = ZuBOOption::editorFilePath();
    return QFile::exists(edited) ? edited : ZuBOOption::browserFilePath();
}

// Page building

QFormLayout *ZuBrowserOption::addPage(const QString &name, const QString &title, const QStringList &columns,
                                      QTableWidget *&table, Slot add, Slot change, Slot del, Slot selected)
{
    // Builds one page: the table on the left, the form with its three buttons on the right. The
    // form is returned with the button row as its only row, and the caller inserts the fields
    // above it.
    auto *page = new QWidget(m_pages);
    page->setObjectName(name + QStringLiteral("Page"));
    auto *layout = new QHBoxLayout(page);

    table = new QTableWidget(0, columns.size(), page);
    // Object names are made from the page name, so "web" gives "webPage", "webTable", "webAdd",
    // "webChange" and "webDel".
    table->setObjectName(name + QStringLiteral("Table"));
    table->setHorizontalHeaderLabels(columns);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected for deletion; the form and the Change button work with the
    // topmost one.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are not edited in place because nothing copies them back to m_option; changes go
    // through the form.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    connect(table, &QTableWidget::itemSelectionChanged, this, selected);
    layout->addWidget(table, 2);

    auto *form = new QFormLayout;
    auto *buttons = new QHBoxLayout;
    // Suffix of the object name, caption and slot of the three buttons, in the order they appear.
    const struct
    {
        const char *suffix;
        const char *caption;
        Slot slot;
    } actions[] = {{"Add", "添加", add}, {"Change", "修改", change}, {"Del", "删除", del}};
    for (const auto &action : actions) {
        auto *button = new QPushButton(text(action.caption), page);
        button->setObjectName(name + QLatin1String(action.suffix));
        connect(button, &QPushButton::clicked, this, action.slot);
        buttons->addWidget(button);
    }
    // Added before any field, which is what makes the last row of the form the button row for the
    // add helpers.
    form->addRow(buttons);
    layout->addLayout(form, 1);
    m_pages->addTab(page, title);
    return form;
}

QLineEdit *ZuBrowserOption::addLineEdit(QFormLayout *form, const QString &name, const QString &label)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    // Inserting above the button row keeps the fields in call order: with one row the first field
    // goes to 0, with two rows the next goes to 1, and the buttons stay at the bottom. The layout
    // also moves the field from this window to the page as its parent.
    form->insertRow(form->rowCount() - 1, label, edit);
    return edit;
}

QCheckBox *ZuBrowserOption::addCheckBox(QFormLayout *form, const QString &name, const QString &label)
{
    auto *box = new QCheckBox(label, this);
    box->setObjectName(name);
    form->insertRow(form->rowCount() - 1, QString(), box);
    return box;
}

QComboBox *ZuBrowserOption::addComboBox(QFormLayout *form, const QString &name, const QString &label)
{
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    form->insertRow(form->rowCount() - 1, label, box);
    return box;
}

// Tables and selections

void ZuBrowserOption::refill(QTableWidget *table, const QList<QStringList> &rows)
{
    // Rebuilds a table from the given rows and selects the same row numbers again. The selection
    // is kept by position, not by content, so after deleting row 1 of several the entry that moved
    // up into row 1 is selected.
    const QList<int> remembered = selectedRows(table);
    // Blocks the table's selection signal while rows are missing or half filled. The handler does
    // not run for the restored selection either, so callers must call their own selection method
    // after refill().
    const QSignalBlocker blocker(table);
    table->clearSelection();
    table->clearContents();
    table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows.at(row).size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(rows.at(row).at(column)));
    }
    // With no rows the clamping below would give -1.
    if (rows.isEmpty())
        return;
    for (const int row : remembered) {
        // A remembered row past the end becomes the last one: row 4 with four rows left selects
        // row 3. Selecting the same row twice this way changes nothing.
        table->selectionModel()->select(table->model()->index(std::min(row, int(rows.size()) - 1), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Row numbers of the selected rows in ascending order. Both selectedRow(), which takes the first,
// and removeSelected(), which walks backwards, rely on that order.
QList<int> ZuBrowserOption::selectedRows(const QTableWidget *table)
{
    QList<int> rows;
    const QModelIndexList indexes = table->selectionModel()->selectedRows();
    for (const QModelIndex &index : indexes)
        rows << index.row();
    // The selection model does not promise rows from top to bottom; it may follow the order in
    // which they were selected.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The topmost selected row, or -1 when none is selected. Callers pass -1 on and test the result
// for null; QList::value(), for one, answers it with a null entry.
int ZuBrowserOption::selectedRow(const QTableWidget *table)
{
    const QList<int> rows = selectedRows(table);
    return rows.isEmpty() ? -1 : rows.first();
}

// Selects one row alone, or nothing when the row is out of range, for instance -1 from a failed
// indexOf(). Unlike refill() it lets the signals through, so the form and dependent pages load the
// new row, overwriting what was typed.
void ZuBrowserOption::selectRow(QTableWidget *table, int row)
{
    table->clearSelection();
    if (row >= 0 && row < table->rowCount())
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Calls remove for the selected rows and tells whether there were any. It leaves the table as it
// is, so the caller has to refresh it afterwards.
bool ZuBrowserOption::removeSelected(const QTableWidget *table, const std::function<void(int row)> &remove)
{
    const QList<int> rows = selectedRows(table);
    // From the highest row down, so a removal does not shift the ones still to come: with rows 1
    // and 3, removing 1 first would leave the wrong entry at 3.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        remove(*row);
    return !rows.isEmpty();
}

// Null when no group is selected, since value() is then asked for index -1.
ZuBOWebItem *ZuBrowserOption::selectedWeb() const
{
    return m_option.web().roots().value(selectedRow(m_webTable));
}

// The sites of the selected group in the order of the site table, or an empty list without a
// group. The list is fetched anew at each call, so it follows changes to the tree.
QList<ZuBOWebItem *> ZuBrowserOption::subWebs() const
{
    QList<ZuBOWebItem *> sites;
    if (const ZuBOWebItem *group = selectedWeb())
        m_option.web().children(group->id(), sites);
    return sites;
}

ZuBORegexSheet *ZuBrowserOption::selectedSheet() const
{
    return m_option.sheetAt(selectedRow(m_sheetTable));
}

// A non-null result implies that a sheet is selected as well; onSheetItemChangeClicked() builds on
// this.
ZuBOSheetItem *ZuBrowserOption::selectedSheetItem() const
{
    const ZuBORegexSheet *sheet = selectedSheet();
    return sheet ? sheet->itemAt(selectedRow(m_sheetItemTable)) : nullptr;
}

// The key of the item picked as source, or a null QUuid for the first entry, which carries one as
// its data.
QUuid ZuBrowserOption::chosenSource() const
{
    return m_sheetItemSource->currentData().toUuid();
}

// Refills both variable lists after the variables changed and puts the earlier choices back by
// name. A name that is gone is not found, so the list stays on its first entry: the first variable
// for user rows, no choice for sheet items.
void ZuBrowserOption::fillVariableLists()
{
    const QStringList names = m_option.varSheet().keys();
    const QString userInfoVar = m_userInfoVar->currentText();
    const QString sheetItemVar = m_sheetItemVar->currentText();
    m_userInfoVar->clear();
    m_userInfoVar->addItems(names);
    m_userInfoVar->setCurrentText(userInfoVar);
    m_sheetItemVar->clear();
    m_sheetItemVar->addItem(text(NoChoice));
    m_sheetItemVar->addItems(names);
    m_sheetItemVar->setCurrentText(sheetItemVar);
}

// Lists the items of the selected sheet as possible sources, leaving out exclude so that an item
// is not offered as its own source. The key is stored with the title, because titles may occur
// twice.
void ZuBrowserOption::fillSourceList(const ZuBOSheetItem *exclude)
{
    m_sheetItemSource->clear();
    m_sheetItemSource->addItem(text(NoChoice), QUuid());
    if (const ZuBORegexSheet *sheet = selectedSheet()) {
        for (const ZuBOSheetItem *item : sheet->items()) {
            if (item != exclude)
                m_sheetItemSource->addItem(item->title(), item->keyGuid());
        }
    }
}

// Messages and saving

int ZuBrowserOption::runBox(QMessageBox &box)
{
    // Null for a box without an OK button, as the one of confirm().
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        ok->setText(text("确定"));
    // When set, m_dialogRunner stands in for exec(); it must return the value of the pressed
    // standard button, since confirm() compares it with Yes.
    return m_dialogRunner ? m_dialogRunner(box) : box.exec();
}

void ZuBrowserOption::inform(const QString &message)
{
    QMessageBox box(QMessageBox::Information, text(MessageTitle), message, QMessageBox::Ok, this);
    runBox(box);
}

bool ZuBrowserOption::confirm(const QString &question)
{
    QMessageBox box(QMessageBox::Information, text(QuestionTitle), question, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.button(QMessageBox::Yes)->setText(text("是"));
    box.button(QMessageBox::No)->setText(text("否"));
    // Any result other than Yes counts as a refusal, closing the box included.
    return runBox(box) == QMessageBox::Yes;
}

// For the Add buttons of pages whose entries belong to a row of the page before. The pointer is
// only tested for null, so owners of any type can be passed. Returns false after telling the user.
bool ZuBrowserOption::requireSelection(const void *selected)
{
    if (!selected)
        inform(text("请先在上一页选择一行"));
    return selected != nullptr;
}

// Returns true, after a message, when the text is empty or only white space, so callers stop on
// true. The message is the field's caption followed by the fixed ending. Trimming serves the test
// alone; the text is stored with its spaces.
bool ZuBrowserOption::checkStrIsNull(QString str, QString message)
{
    if (!str.trimmed().isEmpty())
        return false;
    inform(message + text("不能为空"));
    return true;
}

// Writes the options after each accepted change and reports the outcome. A failure does not undo
// the change in m_option, so the tables go on showing it and a later save has it too.
void ZuBrowserOption::save()
{
    const QString target = ZuBOOption::editorFilePath();
    // Keeping an unreadable old file aside comes first, and the write is skipped when that fails,
    // so the file is not overwritten without a copy.
    if (m_unreadableSource.keepAsideBeforeWrite(target) && m_option.savePublishedFile(target)) {
        inform(text("更新成功"));
    } else {
        ZU_LOG(zulog::KindError, "options editor: cannot write %s", target.toUtf8().constData());
        QMessageBox box(QMessageBox::Warning, text(MessageTitle), text("更新失败"), QMessageBox::Ok, this);
        runBox(box);
    }
}

// Web: the groups of the favourite tree

void ZuBrowserOption::onWebAddClicked()
{
    if (checkStrIsNull(m_webTitle->text(), text("网站名称")))
        return;
    // The fields are read before the refresh below, which loads the form again from the selected
    // row and would replace what the user typed.
    m_option.web().addRoot(new ZuBOWebItem(m_webUrl->text(), m_webTitle->text()));
    onWebUpdateData();
    // Relies on addRoot() putting the new group at the end of roots().
    selectRow(m_webTable, m_webTable->rowCount() - 1);
    save();
}

void ZuBrowserOption::onWebChangeClicked()
{
    ZuBOWebItem *item = selectedWeb();
    if (!item || checkStrIsNull(m_webTitle->text(), text("网站名称")))
        return;
    // The description and the two display flags have no field on this page, so the group's present
    // values are handed back unchanged.
    item->setAll(m_webTitle->text(), m_webUrl->text(), item->script(), item->isShowDiscript(), item->isShowUrl());
    onWebUpdateData();
    save();
}

void ZuBrowserOption::onWebDelClicked()
{
    const QList<ZuBOWebItem *> roots = m_option.web().roots();
    // Ids are collected before anything is removed: they stay right while removals shift the row
    // numbers.
    QList<QUuid> ids;
    for (const int row : selectedRows(m_webTable))
        ids << roots.at(row)->id();
    if (ids.isEmpty())
        return;
    for (const QUuid &id : qAsConst(ids))
        m_option.web().removeFolder(id);
    onWebUpdateData();
    save();
}

// Rows follow the order of roots(), which lets selectedWeb() use the row number as an index.
void ZuBrowserOption::onWebUpdateData()
{
    QList<QStringList> rows;
    for (const ZuBOWebItem *item : m_option.web().roots())
        rows << QStringList{item->title(), item->url()};
    refill(m_webTable, rows);
    // Needed because refill() keeps the table's signal back; it loads the form and goes on to the
    // sites page.
    onWebSelectedChanged();
}

// Shows the topmost selected group in the form, or empties the fields, and then rebuilds the site
// table, whose content depends on this group.
void ZuBrowserOption::onWebSelectedChanged()
{
    const ZuBOWebItem *item = selectedWeb();
    m_webTitle->setText(item ? item->title() : QString());
    m_webUrl->setText(item ? item->url() : QString());
    onSubWebUpdateData();
}

// Var: the user's variables

void ZuBrowserOption::onVarAddClicked()
{
    const QString name = m_varName->text();
    if (checkStrIsNull(name, text("变量名")))
        return;
    m_option.varSheet().insert(name, m_varValue->text());
    onVarUpdateData();
    // The variable sheet decides where a name stands among its keys, so the row is looked up
    // instead of taking the last one.
    selectRow(m_varTable, m_option.varSheet().keys().indexOf(name));
    save();
}

void ZuBrowserOption::onVarChangeClicked()
{
    const QString old = m_option.varSheet().keys().value(selectedRow(m_varTable));
    const QString name = m_varName->text();
    // Without a selected row value(-1) yields a null string, which is how a missing selection is
    // told here.
    if (old.isNull() || checkStrIsNull(name, text("变量名")))
        return;
    // The name is the key, so a rename is a removal and an insertion. With an unchanged name this
    // only sets the value.
    m_option.varSheet().remove(old);
    m_option.varSheet().insert(name, m_varValue->text());
    onVarUpdateData();
    selectRow(m_varTable, m_option.varSheet().keys().indexOf(name));
    save();
}

void ZuBrowserOption::onVarDelClicked()
{
    // A copy taken before the removals, so names.at(row) still fits the rows of the table while
    // the sheet shrinks.
    const QStringList names = m_option.varSheet().keys();
    if (!removeSelected(m_varTable, [this, &names](int row) { m_option.varSheet().remove(names.at(row)); }))
        return;
    onVarUpdateData();
    save();
}

void ZuBrowserOption::onVarUpdateData()
{
    QList<QStringList> rows;
    const QStringList names = m_option.varSheet().keys();
    for (const QString &name : names)
        rows << QStringList{name, m_option.varSheet().value(name)};
    refill(m_varTable, rows);
    // The other pages offer these names for binding, so their lists have to follow every refresh
    // of the variables.
    fillVariableLists();
    onVarSelectedChanged();
}

void ZuBrowserOption::onVarSelectedChanged()
{
    const QString name = m_option.varSheet().keys().value(selectedRow(m_varTable));
    m_varName->setText(name);
    m_varValue->setText(m_option.varSheet().value(name));
}

// SubWeb: the sites of the group chosen on the Web page

void ZuBrowserOption::onSubWebAddClicked()
{
    const ZuBOWebItem *group = selectedWeb();
    if (!requireSelection(group) || checkStrIsNull(m_subWebTitle->text(), text("子网站名称")))
        return;
    const QString url = m_subWebUrl->text();
    const QList<ZuBOWebItem *> sites = subWebs();
    // The address is compared character by character, so a trailing slash already makes it a
    // different one. A match only leads to a question; the user may keep both.
    const bool taken = std::any_of(sites.cbegin(), sites.cend(), [&](const ZuBOWebItem *site) { return site->url() == url; });
    if (taken && !confirm(text("该网址已存在，是否继续")))
        return;
    // The new site hangs below the selected group through the group's id.
    m_option.web().addChild(new ZuBOWebItem(url, m_subWebTitle->text(), m_subWebScript->toPlainText(),
                                            m_subWebShowScript->isChecked(), m_subWebShowUrl->isChecked()),
                            group->id());
    onSubWebUpdateData();
    selectRow(m_subWebTable, m_subWebTable->rowCount() - 1);
    save();
}

void ZuBrowserOption::onSubWebChangeClicked()
{
    const QList<ZuBOWebItem *> sites = subWebs();
    ZuBOWebItem *site = sites.value(selectedRow(m_subWebTable));
    if (!site || checkStrIsNull(m_subWebTitle->text(), text("子网站名称")))
        return;
    const QString url = m_subWebUrl->text();
    // The site itself is left out, or saving it with an unchanged address would bring up the
    // question each time.
    const bool taken = std::any_of(sites.cbegin(), sites.cend(),
                                   [&](const ZuBOWebItem *other) { return other != site && other->url() == url; });
    if (taken && !confirm(text("该网址已存在，是否继续")))
        return;
    site->setAll(m_subWebTitle->text(), url, m_subWebScript->toPlainText(), m_subWebShowScript->isChecked(),
                 m_subWebShowUrl->isChecked());
    onSubWebUpdateData();
    save();
}

void ZuBrowserOption::onSubWebDelClicked()
{
    const QList<ZuBOWebItem *> sites = subWebs();
    // Ids first, as for the groups: the row numbers refer to the list before the first removal.
    QList<QUuid> ids;
    for (const int row : selectedRows(m_subWebTable))
        ids << sites.at(row)->id();
    if (ids.isEmpty())
        return;
    for (const QUuid &id : qAsConst(ids))
        m_option.web().removeFolder(id);
    onSubWebUpdateData();
    save();
}

void ZuBrowserOption::onSubWebUpdateData()
{
    QList<QStringList> rows;
    for (const ZuBOWebItem *site : subWebs())
        rows << QStringList{site->title(), site->url()};
    refill(m_subWebTable, rows);
    onSubWebSelectedChanged();
}

// Loads the form from the topmost selected site. Without one the texts are emptied and both boxes
// unchecked.
void ZuBrowserOption::onSubWebSelectedChanged()
{
    const ZuBOWebItem *site = subWebs().value(selectedRow(m_subWebTable));
    m_subWebTitle->setText(site ? site->title() : QString());
    m_subWebUrl->setText(site ? site->url() : QString());
    m_subWebScript->setPlainText(site ? site->script() : QString());
    m_subWebShowScript->setChecked(site && site->isShowDiscript());
    m_subWebShowUrl->setChecked(site && site->isShowUrl());
}

// SheetItem: the items of the sheet chosen on the Sheet page

bool ZuBrowserOption::acceptSheetItemFields(const ZuBORegexSheet *sheet, int exceptIndex)
{
    // Checks the form before an item is added or changed and tells the user what is wrong.
    // exceptIndex is the place of the item being changed, so that its own title does not count as
    // taken; -1 stands for a new item.
    if (checkStrIsNull(m_sheetItemTitle->text(), text("标题")))
        return false;
    if (sheet->isItemTitleTaken(m_sheetItemTitle->text(), exceptIndex) && !confirm(text("该标题已存在，是否继续")))
        return false;
    // This kind needs another item as its source, so no choice in the source list is refused.
    if (ZuBOSheetItem::kindOfTitle(m_sheetItemKind->currentText()) == ZuBOSheetItem::KindKatakana
        && chosenSource().isNull()) {
        inform(text("未绑定表行"));
        return false;
    }
    return true;
}

// Copies the whole form into the item without checking; acceptSheetItemFields() must have agreed
// before.
void ZuBrowserOption::applySheetItemFields(ZuBOSheetItem *item) const
{
    // Index 0 is the no-choice entry, which is stored as an empty name and not by its caption.
    const QString variable = m_sheetItemVar->currentIndex() > 0 ? m_sheetItemVar->currentText() : QString();
    // The enabled state of the choices field tells whether the kind has choices. An item changed
    // from a combo box to a kind without them therefore loses its old choices text.
    item->setAll(m_sheetItemTitle->text(), variable, m_sheetItemValue->text(), m_sheetItemEditable->isChecked(),
                 m_sheetItemHidden->isChecked(), ZuBOSheetItem::kindOfTitle(m_sheetItemKind->currentText()),
                 chosenSource(), m_sheetItemChoices->isEnabled() ? m_sheetItemChoices->toPlainText() : QString());
}

void ZuBrowserOption::onSheetItemAddClicked()
{
    ZuBORegexSheet *sheet = selectedSheet();
    if (!requireSelection(sheet) || !acceptSheetItemFields(sheet, -1))
        return;
    // Held by the unique_ptr while it is filled and released only when handed to the sheet.
    auto item = std::make_unique<ZuBOSheetItem>();
    applySheetItemFields(item.get());
    sheet->appendItem(item.release());
    onSheetItemUpdateData();
    selectRow(m_sheetItemTable, m_sheetItemTable->rowCount() - 1);
    save();
}

void ZuBrowserOption::onSheetItemChangeClicked()
{
    ZuBORegexSheet *sheet = selectedSheet();
    ZuBOSheetItem *item = selectedSheetItem();
    // The test of item comes first: with an item selected the sheet is not null either, so sheet
    // can be used on the right.
    if (!item || !acceptSheetItemFields(sheet, sheet->indexOfItem(item)))
        return;
    applySheetItemFields(item);
    onSheetItemUpdateData();
    save();
}

void ZuBrowserOption::onSheetItemDelClicked()
{
    ZuBORegexSheet *sheet = selectedSheet();
    if (!sheet || !removeSelected(m_sheetItemTable, [sheet](int row) { sheet->removeItemAt(row); }))
        return;
    onSheetItemUpdateData();
    save();
}

void ZuBrowserOption::onSheetItemUpdateData()
{
    QList<QStringList> rows;
    if (const ZuBORegexSheet *sheet = selectedSheet()) {
        // The number of a kind is its index in this list. A number outside the list is shown with
        // the first title.
        const QStringList kinds = ZuBOSheetItem::kindTitles();
        for (const ZuBOSheetItem *item : sheet->items()) {
            // The source is stored as a key and shown by its title; the cell stays empty when no
            // item of this sheet has that key.
            const ZuBOSheetItem *source = sheet->itemByKeyGuid(item->transFromGuid());
            rows << QStringList{item->title(),
                                item->value(),
                                item->bindVarName(),
                                yesNo(item->editEnable()),
                                yesNo(item->isEncryption()),
                                kinds.value(int(item->kind()), kinds.first()),
                                source ? source->title() : QString()};
        }
    }
    refill(m_sheetItemTable, rows);
    onSheetItemSelectedChanged();
}

void ZuBrowserOption::onSheetItemSelectedChanged()
{
    const ZuBOSheetItem *item = selectedSheetItem();
    // Before the fields are set, because the search for the source further down needs the list of
    // this sheet, without the item itself.
    fillSourceList(item);
    m_sheetItemTitle->setText(item ? item->title() : QString());
    m_sheetItemValue->setText(item ? item->value() : QString());
    // -1 when the bound name is not in the list. The page then shows no choice, and pressing
    // Change would store the item without a variable.
    const int variable = item ? m_sheetItemVar->findText(item->bindVarName()) : -1;
    m_sheetItemVar->setCurrentIndex(variable > 0 ? variable : 0);
    // The kind serves directly as index, as the list was filled from kindTitles(); a number
    // outside it falls back to the first entry.
    m_sheetItemKind->setCurrentIndex(item && item->kind() >= 0 && item->kind() < m_sheetItemKind->count() ? int(item->kind()) : 0);
    m_sheetItemChoices->setPlainText(item ? item->comboText() : QString());
    const int source = item ? m_sheetItemSource->findData(item->transFromGuid()) : -1;
    m_sheetItemSource->setCurrentIndex(source > 0 ? source : 0);
    m_sheetItemEditable->setChecked(item && item->editEnable());
    m_sheetItemHidden->setChecked(item && item->isEncryption());
    // Called directly because the combo box sends no signal when its index stays the same, for
    // instance between two items of one kind.
    onComboBoxCurTextChanged(m_sheetItemKind->currentIndex());
    onSheetItemCmdUpdateData();
}

// The picture of a sheet

void ZuBrowserOption::onImageDirClicked()
{
    const QString caption = tr("open file");
    const QString filter = tr("imagefile(*.jpg *.png *.gif *.ico *.jpeg);;Allfile(*.*)");
    // m_fileChooser, when set, supplies the path in place of the file dialog; an empty path means
    // the user cancelled.
    const QString chosen = m_fileChooser ? m_fileChooser(caption, filter)
                                         : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    if (chosen.isEmpty())
        return;
    // The canonical path has links resolved and is empty for a file that does not exist, which the
    // next test catches.
    const QFileInfo source(QFileInfo(chosen).canonicalFilePath());
    if (!source.exists() || !source.isFile()) {
        inform(text("文件路径有误"));
        return;
    }
    QDir::current().mkpath(QStringLiteral("images"));
    // The path is relative to the working folder and keeps just the file name, so a.png from any
    // folder becomes ./images/a.png. Two pictures of the same name thus meet at one target.
    const QString target = QStringLiteral("./images/") + source.fileName();
    // A target that does not exist yet has an empty canonical path, so it cannot equal the chosen
    // file here.
    if (QFileInfo(target).canonicalFilePath() == source.filePath()) {
        // Already the copy in "./images/".
        m_sheetImage->setText(target);
        return;
    }
    if (QFile::exists(target) && !confirm(text("该图片已存在，是否覆盖")))
        return;

    // The old picture goes only once the new one is completely there.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy() refuses to write over an existing file, so a partial copy left from an earlier
    // try would make this one fail.
    QFile::remove(partial);
    // QFile::rename() would refuse an existing target, while the rename() of POSIX systems
    // replaces it in one step. The rename is tried only after a complete copy.
    const bool copied = QFile::copy(source.filePath(), partial)
                        && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) == 0;
    if (!copied) {
        QFile::remove(partial);
        ZU_LOG(zulog::KindError, "options editor: cannot copy %s to %s", source.filePath().toUtf8().constData(),
               target.toUtf8().constData());
        inform(text("图片复制失败"));
        return;
    }
    // Changes the field alone; the sheet receives the path when Add or Change is pressed.
    m_sheetImage->setText(target);
}

void ZuBrowserOption::onComboBoxCurTextChanged(int index)
{
    Q_UNUSED(index)
    const long kind = ZuBOSheetItem::kindOfTitle(m_sheetItemKind->currentText());
    // Only these two kinds have a list of choices. The text itself stays in the field while it is
    // disabled, but applySheetItemFields() then ignores it.
    m_sheetItemChoices->setEnabled(kind == ZuBOSheetItem::KindCombo || kind == ZuBOSheetItem::KindRadio);
}

// SheetItemCmd: the commands of the item chosen on the SheetItem page

bool ZuBrowserOption::acceptCmdFields(const ZuBOSheetItem *item, ZuBOSheetItemCmd &cmd)
{
    // Fills cmd from the form and checks it against the kind of the item. cmd is written even when
    // the check fails, so callers pass a fresh object and not the stored command.
    if (checkStrIsNull(m_cmdTagId->text(), text("元素ID")))
        return false;
    cmd.setAll(m_cmdTagId->text(), m_cmdPropertyName->text(), m_cmdPropertyValue->text(),
               m_cmdUseSheetValue->isChecked());
    // The check needs the finished command, so it follows setAll(); its result is also turned into
    // the message for the user.
    const ZuBFillScript::Check check = ZuBFillScript::check(item->kind(), cmd);
    if (check != ZuBFillScript::Usable) {
        inform(ZuBFillScript::describe(check));
        return false;
    }
    return true;
}

void ZuBrowserOption::onSheetItemCmdAddClicked()
{
    ZuBOSheetItem *item = selectedSheetItem();
    // Created before the checks; on an early return the unique_ptr deletes it again.
    auto cmd = std::make_unique<ZuBOSheetItemCmd>();
    if (!requireSelection(item) || !acceptCmdFields(item, *cmd))
        return;
    item->appendCmd(cmd.release());
    onSheetItemCmdUpdateData();
    selectRow(m_cmdTable, m_cmdTable->rowCount() - 1);
    save();
}

void ZuBrowserOption::onSheetItemCmdChangeClicked()
{
    ZuBOSheetItem *item = selectedSheetItem();
    ZuBOSheetItemCmd *cmd = item ? item->cmdAt(selectedRow(m_cmdTable)) : nullptr;
    // A scratch command takes the form's values, and the stored one is overwritten only once they
    // are accepted.
    ZuBOSheetItemCmd changed;
    if (!cmd || !acceptCmdFields(item, changed))
        return;
    cmd->setAll(changed.tagID(), changed.propertyName(), changed.propertyValue(), changed.isUseSheetValue());
    onSheetItemCmdUpdateData();
    save();
}

void ZuBrowserOption::onSheetItemCmdDelClicked()
{
    ZuBOSheetItem *item = selectedSheetItem();
    if (!item || !removeSelected(m_cmdTable, [item](int row) { item->removeCmdAt(row); }))
        return;
    onSheetItemCmdUpdateData();
    save();
}

void ZuBrowserOption::onSheetItemCmdUpdateData()
{
    QList<QStringList> rows;
    if (const ZuBOSheetItem *item = selectedSheetItem()) {
        for (const ZuBOSheetItemCmd *cmd : item->cmds())
            rows << QStringList{cmd->tagID(), cmd->propertyName(), cmd->propertyValue(), yesNo(cmd->isUseSheetValue())};
    }
    refill(m_cmdTable, rows);
    onSheetItemCmdSelectedChanged();
}

// Loads the command fields from the topmost selected row, or clears them. This is the end of the
// chain from sheet to item to command.
void ZuBrowserOption::onSheetItemCmdSelectedChanged()
{
    const ZuBOSheetItem *item = selectedSheetItem();
    const ZuBOSheetItemCmd *cmd = item ? item->cmdAt(selectedRow(m_cmdTable)) : nullptr;
    m_cmdTagId->setText(cmd ? cmd->tagID() : QString());
    m_cmdPropertyName->setText(cmd ? cmd->propertyName() : QString());
    m_cmdPropertyValue->setText(cmd ? cmd->propertyValue() : QString());
    m_cmdUseSheetValue->setChecked(cmd && cmd->isUseSheetValue());
}

// UserInfo: the rows of the user-information panel

void ZuBrowserOption::onUserInfoAddClicked()
{
    const QString title = m_userInfoTitle->text();
    if (checkStrIsNull(title, text("标题")))
        return;
    if (m_option.userInfo().isItemTitleTaken(title, -1) && !confirm(text("该标题已存在，是否继续")))
        return;
    const QString variable = m_userInfoVar->currentText();
    // The row keeps the variable's value of this moment beside its name. The browser's drawer
    // prefers the current variable and falls back to this value when the variable is missing.
    m_option.userInfo().appendItem(new ZuBOUserInfoItem(title, m_option.varSheet().value(variable), variable));
    onUserInfoUpdateData();
    selectRow(m_userInfoTable, m_userInfoTable->rowCount() - 1);
    save();
}

void ZuBrowserOption::onUserInfoChangeClicked()
{
    const int row = selectedRow(m_userInfoTable);
    ZuBOUserInfoItem *item = m_option.userInfo().itemAt(row);
    const QString title = m_userInfoTitle->text();
    if (!item || checkStrIsNull(title, text("标题")))
        return;
    // The row being changed is excepted, so keeping its title raises no question.
    if (m_option.userInfo().isItemTitleTaken(title, row) && !confirm(text("该标题已存在，是否继续")))
        return;
    const QString variable = m_userInfoVar->currentText();
    item->setAll(title, m_option.varSheet().value(variable), variable);
    onUserInfoUpdateData();
    save();
}

void ZuBrowserOption::onUserInfoDelClicked()
{
    if (!removeSelected(m_userInfoTable, [this](int row) { m_option.userInfo().removeItemAt(row); }))
        return;
    onUserInfoUpdateData();
    save();
}

void ZuBrowserOption::onUserInfoUpdateData()
{
    QList<QStringList> rows;
    for (const ZuBOUserInfoItem *item : m_option.userInfo().items())
        rows << QStringList{item->itemTitle(), item->itemValue(), item->bindVarName()};
    // The value column shows what the row itself stores, which may differ from the variable's
    // present value.
    refill(m_userInfoTable, rows);
    onUserInfoSelectedChanged();
}

void ZuBrowserOption::onUserInfoSelectedChanged()
{
    const ZuBOUserInfoItem *item = m_option.userInfo().itemAt(selectedRow(m_userInfoTable));
    m_userInfoTitle->setText(item ? item->itemTitle() : QString());
    // The list is not editable, so a name it does not contain leaves the current choice as it is.
    m_userInfoVar->setCurrentText(item ? item->bindVarName() : text(DefaultUserInfoVariable));
}

// Sheet: the form sheets

void ZuBrowserOption::onSheetAddClicked()
{
    if (checkStrIsNull(m_sheetTitle->text(), text("表单名称")))
        return;
    m_option.appendSheet(new ZuBORegexSheet(m_sheetImage->text(), m_sheetTitle->text(), m_sheetRegex->text()));
    onSheetUpdateData();
    selectRow(m_sheetTable, m_sheetTable->rowCount() - 1);
    save();
}

void ZuBrowserOption::onSheetChangeClicked()
{
    ZuBORegexSheet *sheet = selectedSheet();
    if (!sheet || checkStrIsNull(m_sheetTitle->text(), text("表单名称")))
        return;
    // Replaces the picture, title and address rule only; the items of the sheet are not touched.
    sheet->setAll(m_sheetImage->text(), m_sheetTitle->text(), m_sheetRegex->text());
    onSheetUpdateData();
    save();
}

void ZuBrowserOption::onSheetDelClicked()
{
    if (!removeSelected(m_sheetTable, [this](int row) { m_option.removeSheetAt(row); }))
        return;
    onSheetUpdateData();
    save();
}

void ZuBrowserOption::onSheetUpdateData()
{
    QList<QStringList> rows;
    for (const ZuBORegexSheet *sheet : m_option.sheets())
        rows << QStringList{sheet->title(), sheet->imagePath(), sheet->regex()};
    refill(m_sheetTable, rows);
    // After a deletion another sheet may have moved into the selected row, so the form, the items
    // and their commands are all loaded anew from here.
    onSheetSelectedChanged();
}

void ZuBrowserOption::onSheetSelectedChanged()
{
    const ZuBORegexSheet *sheet = selectedSheet();
    m_sheetTitle->setText(sheet ? sheet->title() : QString());
    m_sheetImage->setText(sheet ? sheet->imagePath() : QString());
    m_sheetRegex->setText(sheet ? sheet->regex() : QString());
    // The item table belongs to the selected sheet; without a sheet it is emptied, and the command
    // table with it.
    onSheetItemUpdateData();
}

// The text the constructor chose for one of three outcomes: no file found, file loaded, or file
// unreadable.
QString ZuBrowserOption::sourceNotice() const
{
    return m_sourceNotice->text();
}
