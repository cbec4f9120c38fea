#pragma once

#include "zubrowser_global.h"
#include "ZuBOOption.h"
#include "ZuBUnreadableFile.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class ZuBORegexSheet;
class ZuBOSheetItem;
class ZuBOSheetItemCmd;
class ZuBOWebItem;

// The maintenance window of the options model: seven pages, each a table of one list with the
// fields to edit an entry and Add, Change and Del buttons (favourite groups, the sites of the
// chosen group, variables, user-information rows, sheets, the items of the chosen sheet, the
// commands of the chosen item). Every change is written at once, in clear, to
// "browser.xml.option" in the working folder; a refused change (a message box says why) leaves
// the model and the file as they were. An edited file that could not be read is kept aside
// whole before the first change writes over it (ZuBUnreadableFile).
//
// The model is read at construction from "browser.xml.option" in the working folder when
// present, else from "browser.xml"; a line above the pages names the file read, or the paths
// looked at when none could be read. Widgets carry object names (the fields "webTitle",
// "sheetItemValue", ..., the buttons "webAdd", "sheetItemCmdDel", ..., the tables "webTable",
// ...). Message boxes are run by the dialog runner (exec by default) and the picture is chosen
// by the file chooser (a file dialog by default).
class ZUBROWSER_EXPORT ZuBrowserOption : public QWidget
{
    Q_OBJECT

public:
    // Runs a message box; returns its result (QMessageBox::Yes or No for questions).
    using DialogRunner = std::function<int(QMessageBox &box)>;
    // Returns the chosen file, or an empty text when none was chosen.
    using FileChooser = std::function<QString(const QString &caption, const QString &filter)>;

    explicit ZuBrowserOption(QWidget *parent = nullptr);
    ~ZuBrowserOption() override;

    // The file the editor reads: "browser.xml.option" when it exists, else "browser.xml".
    static QString sourceFilePath();

    ZuBOOption &option() { return m_option; }
    // Whether the tables show a file's content; the window's first line says which file, or
    // where the editor looked when they start empty.
    bool sourceLoaded() const { return m_sourceLoaded; }
    QString sourceNotice() const;
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }

public slots:
    void onWebAddClicked();
    void onWebChangeClicked();
    void onWebDelClicked();
    void onWebUpdateData();
    void onWebSelectedChanged();

    void onVarAddClicked();
    void onVarChangeClicked();
    void onVarDelClicked();
    void onVarUpdateData();
    void onVarSelectedChanged();

    void onSubWebAddClicked();
    void onSubWebChangeClicked();
    void onSubWebDelClicked();
    void onSubWebUpdateData();
    void onSubWebSelectedChanged();

    void onSheetItemAddClicked();
    void onSheetItemChangeClicked();
    void onSheetItemDelClicked();
    void onSheetItemUpdateData();
    void onSheetItemSelectedChanged();

    // Chooses a picture for the sheet and copies it into "./images/"; the field takes the copy.
    void onImageDirClicked();
    // The choices field is enabled only for the drop-down and radio kinds.
    void onComboBoxCurTextChanged(int index);

    void onSheetItemCmdAddClicked();
    void onSheetItemCmdChangeClicked();
    void onSheetItemCmdDelClicked();
    void onSheetItemCmdUpdateData();
    void onSheetItemCmdSelectedChanged();

    void onUserInfoAddClicked();
    void onUserInfoChangeClicked();
    void onUserInfoDelClicked();
    void onUserInfoUpdateData();
    void onUserInfoSelectedChanged();

    void onSheetAddClicked();
    void onSheetChangeClicked();
    void onSheetDelClicked();
    void onSheetUpdateData();
    void onSheetSelectedChanged();

    // True, after an information box saying that message must not be empty, when str is blank.
    bool checkStrIsNull(QString str, QString message);

private:
    using Slot = void (ZuBrowserOption::*)();

    QFormLayout *addPage(const QString &name, const QString &title, const QStringList &columns,
                         QTableWidget *&table, Slot add, Slot change, Slot del, Slot selected);
    QLineEdit *addLineEdit(QFormLayout *form, const QString &name, const QString &label);
    QCheckBox *addCheckBox(QFormLayout *form, const QString &name, const QString &label);
    QComboBox *addComboBox(QFormLayout *form, const QString &name, const QString &label);

    // Refills table with rows and selects the rows selected before (one beyond the end selects
    // the last row); emits no selection change.
    static void refill(QTableWidget *table, const QList<QStringList> &rows);
    static QList<int> selectedRows(const QTableWidget *table);
    static int selectedRow(const QTableWidget *table);
    static void selectRow(QTableWidget *table, int row);
    // Calls remove for each selected row, the last first; false when none is selected.
    static bool removeSelected(const QTableWidget *table, const std::function<void(int row)> &remove);

    ZuBOWebItem *selectedWeb() const;
    QList<ZuBOWebItem *> subWebs() const;
    ZuBORegexSheet *selectedSheet() const;
    ZuBOSheetItem *selectedSheetItem() const;
    // The sheet item the source list names (null for "无").
    QUuid chosenSource() const;
    void fillVariableLists();
    void fillSourceList(const ZuBOSheetItem *exclude);
    // The checks of an item's fields (title, its uniqueness among the sheet's other items, a
    // katakana item's source); each refusal says why.
    bool acceptSheetItemFields(const ZuBORegexSheet *sheet, int exceptIndex);
    void applySheetItemFields(ZuBOSheetItem *item) const;
    // Puts the command's fields into cmd and checks them as the form panel will.
    bool acceptCmdFields(const ZuBOSheetItem *item, ZuBOSheetItemCmd &cmd);

    int runBox(QMessageBox &box);
    void inform(const QString &text);
    // The question with "是" and "否"; true for "是".
    bool confirm(const QString &question);
    // Reports a missing selection on the page above; true when there is one.
    bool requireSelection(const void *selected);
    void save();

    ZuBOOption m_option;
    DialogRunner m_dialogRunner;
    FileChooser m_fileChooser;

    QLabel *m_sourceNotice = nullptr;
    bool m_sourceLoaded = false;
    ZuBUnreadableFile m_unreadableSource;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_webTable = nullptr;
    QLineEdit *m_webTitle = nullptr;
    QLineEdit *m_webUrl = nullptr;

    QTableWidget *m_subWebTable = nullptr;
    QLineEdit *m_subWebTitle = nullptr;
    QLineEdit *m_subWebUrl = nullptr;
    QPlainTextEdit *m_subWebScript = nullptr;
    QCheckBox *m_subWebShowScript = nullptr;
    QCheckBox *m_subWebShowUrl = nullptr;

    QTableWidget *m_varTable = nullptr;
    QLineEdit *m_varName = nullptr;
    QLineEdit *m_varValue = nullptr;

    QTableWidget *m_userInfoTable = nullptr;
    QLineEdit *m_userInfoTitle = nullptr;
    QComboBox *m_userInfoVar = nullptr;

    QTableWidget *m_sheetTable = nullptr;
    QLineEdit *m_sheetTitle = nullptr;
    QLineEdit *m_sheetImage = nullptr;
    QLineEdit *m_sheetRegex = nullptr;

    QTableWidget *m_sheetItemTable = nullptr;
    QLineEdit *m_sheetItemTitle = nullptr;
    QComboBox *m_sheetItemVar = nullptr;
    QLineEdit *m_sheetItemValue = nullptr;
    QComboBox *m_sheetItemKind = nullptr;
    QPlainTextEdit *m_sheetItemChoices = nullptr;
    QComboBox *m_sheetItemSource = nullptr;
    QCheckBox *m_sheetItemEditable = nullptr;
    QCheckBox *m_sheetItemHidden = nullptr;

    QTableWidget *m_cmdTable = nullptr;
    QLineEdit *m_cmdTagId = nullptr;
    QLineEdit *m_cmdPropertyName = nullptr;
    QLineEdit *m_cmdPropertyValue = nullptr;
    QCheckBox *m_cmdUseSheetValue = nullptr;
};
