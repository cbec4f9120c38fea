#pragma once

#include "zubrowser_global.h"
#include "ZuBOComboxItem.h"
#include "ZuBOSheetItemCmd.h"
#include "ZuBRecordList.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

#include <functional>

// One form field of a sheet: caption, value or bound variable, how the row is edited (Kind), and
// the page commands that put the value into the page. Attributes: KeyGuid, BindVarName, Title,
// Value, EditEnable, isEncryption, Kind, TransFromGuid; lists "CmdList" and "ComboxItems".
class ZUBROWSER_EXPORT ZuBOSheetItem : public QObject, public ZuFieldsObject
{
    Q_OBJECT

public:
    // Kinds of row; any other number behaves like KindEdit.
    enum Kind : long {
        KindEdit = 0,      // text
        KindCheck = 1,     // yes or no, stored "1" or "0"
        KindKatakana = 2,  // text with a button making katakana of another row
        KindCombo = 3,     // drop-down list of the combo items
        KindRadio = 4,     // radio choice of the combo items
        KindJoined = 5     // the source row's value, a space and this row's value
    };

    // Given a KeyGuid, the stored value of the row bound to it. A lookup that cannot answer
    // throws; composeValue lets the exception through.
    using ValueLookup = std::function<QString(const QUuid &key)>;

    explicit ZuBOSheetItem(QObject *parent = nullptr);
    // A new KeyGuid, the given fields and the combo items of comboText (setComboText).
    ZuBOSheetItem(const QString &title, const QString &bindVarName, const QString &value, bool editEnable,
                  bool isEncryption, long kind, const QUuid &transFromGuid, const QString &comboText);
    ~ZuBOSheetItem() override;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    void setAll(const QString &title, const QString &bindVarName, const QString &value, bool editEnable,
                bool isEncryption, long kind, const QUuid &transFromGuid, const QString &comboText);

    QUuid keyGuid() const { return m_keyGuid; }
    QString bindVarName() const { return m_bindVarName; }
    QString title() const { return m_title; }
    QString value() const { return m_value; }
    bool editEnable() const { return m_editEnable; }
    bool isEncryption() const { return m_isEncryption; }
    long kind() const { return m_kind; }
    QUuid transFromGuid() const { return m_transFromGuid; }

    int cmdCount() const { return m_cmds.count(); }
    ZuBOSheetItemCmd *cmdAt(int index) const { return m_cmds.at(index); }
    ZuBOSheetItemCmd *appendCmd(ZuBOSheetItemCmd *cmd) { return m_cmds.append(cmd); }
    void removeCmdAt(int index) { m_cmds.removeAt(index); }
    const QList<ZuBOSheetItemCmd *> &cmds() const { return m_cmds.items(); }

    int comboItemCount() const { return m_comboItems.count(); }
    ZuBOComboxItem *comboItemAt(int index) const { return m_comboItems.at(index); }
    const QList<ZuBOComboxItem *> &comboItems() const { return m_comboItems.items(); }

    // The six kind titles in Kind order, and the Kind of a title (-1 when none).
    static QStringList kindTitles();
    static long kindOfTitle(const QString &title);

    bool isKatakana() const { return m_kind == KindKatakana; }
    bool isChoice() const { return m_kind == KindCheck || hasComboItems(); }
    bool hasComboItems() const { return m_kind == KindCombo || m_kind == KindRadio; }
    // "生成" for a katakana row, otherwise empty.
    QString buttonTitle() const;
    // "是", "否" for a check row; the combo titles for drop-down and radio rows; else empty.
    QStringList choiceTitles() const;
    // What the row shows for a stored value.
    QString displayText(const QString &value) const;
    // What is stored for the row's text.
    QString storedValue(const QString &text) const;
    // The value put into the page.
    QString composeValue(const ValueLookup &lookup) const;
    // The combo items as text, one "value<TAB>title" line each (drop-down and radio rows only).
    QString comboText() const;
    // Replaces the combo items by those of text: one per non-empty line, "value<TAB>title".
    void setComboText(const QString &text);

private:
    QUuid m_keyGuid = QUuid::createUuid();
    QString m_bindVarName;
    QString m_title;
    QString m_value;
    bool m_editEnable = false;
    bool m_isEncryption = false;
    long m_kind = KindEdit;
    QUuid m_transFromGuid;
    ZuBRecordList<ZuBOSheetItemCmd> m_cmds;
    ZuBRecordList<ZuBOComboxItem> m_comboItems;
};
