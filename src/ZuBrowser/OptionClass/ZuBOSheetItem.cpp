/*
 * Offers a row's attributes and its two lists to loopers, and converts the row's value between
 * stored text, shown text and the text for the page. The kind steers these conversions: check rows
 * map to fixed words, drop-down and radio rows go through their combo items, and the rest pass
 * text unchanged. displayText and storedValue are the two directions of one mapping and must be
 * changed together. Combo items also travel as plain text, built by comboText and parsed by
 * setComboText.
 */
#include "ZuBOSheetItem.h"
#include "ZuBOReferenceField.h"

namespace {

const QString &yesText()
{
    static const QString text = QStringLiteral("是");
    return text;
}

const QString &noText()
{
    static const QString text = QStringLiteral("否");
    return text;
}

} // namespace

ZuBOSheetItem::ZuBOSheetItem(QObject *parent)
    : QObject(parent)
{
}

ZuBOSheetItem::ZuBOSheetItem(const QString &title, const QString &bindVarName, const QString &value,
                             bool editEnable, bool isEncryption, long kind, const QUuid &transFromGuid,
                             const QString &comboText)
{
    // setAll does not touch m_keyGuid, so the identity made by the member's initializer stays.
    setAll(title, bindVarName, value, editEnable, isEncryption, kind, transFromGuid, comboText);
}

ZuBOSheetItem::~ZuBOSheetItem() = default;

void ZuBOSheetItem::LoopFields(FieldsLooper &looper) const
{
    // The chain ends at the first field for which the looper returns false. TransFromGuid goes
    // through ZuBOReferenceField so that a null identity is written as empty text.
    looper.Visit(QStringLiteral("KeyGuid"), m_keyGuid) && looper.Visit(QStringLiteral("BindVarName"), m_bindVarName)
        && looper.Visit(QStringLiteral("Title"), m_title) && looper.Visit(QStringLiteral("Value"), m_value)
        && looper.Visit(QStringLiteral("EditEnable"), m_editEnable)
        && looper.Visit(QStringLiteral("isEncryption"), m_isEncryption)
        && looper.Visit(QStringLiteral("Kind"), m_kind)
        && ZuBOReferenceField::visit(looper, QStringLiteral("TransFromGuid"), m_transFromGuid);
}

void ZuBOSheetItem::LoopObjectArrays(ArrayLooper fn) const
{
    auto cmds = m_cmds.proxy();
    // A false result means stop, so the combo items are then not offered.
    if (!fn(QStringLiteral("CmdList"), cmds, ZuNewItemCreator<ZuBOSheetItemCmd>()))
        return;
    auto combos = m_comboItems.proxy();
    fn(QStringLiteral("ComboxItems"), combos, ZuNewItemCreator<ZuBOComboxItem>());
}

void ZuBOSheetItem::setAll(const QString &title, const QString &bindVarName, const QString &value, bool editEnable,
                           bool isEncryption, long kind, const QUuid &transFromGuid, const QString &comboText)
{
    m_title = title;
    m_bindVarName = bindVarName;
    m_value = value;
    m_editEnable = editEnable;
    m_isEncryption = isEncryption;
    m_kind = kind;
    m_transFromGuid = transFromGuid;
    // Combo items are rebuilt from the text whatever the kind, so an empty text removes them. The
    // commands and the KeyGuid stay as they were.
    setComboText(comboText);
}

QStringList ZuBOSheetItem::kindTitles()
{
    // The position of a title is its Kind number, which kindOfTitle relies on; reordering would
    // change the kinds chosen by title.
    return {QStringLiteral("编辑框"), QStringLiteral("勾选框"), QStringLiteral("片假名"),
            QStringLiteral("下拉框"), QStringLiteral("单选框"), QStringLiteral("联合其他框")};
}

long ZuBOSheetItem::kindOfTitle(const QString &title)
{
    // For example "下拉框" is at index 3, which is KindCombo.
    return kindTitles().indexOf(title);
}

QString ZuBOSheetItem::buttonTitle() const
{
    return isKatakana() ? QStringLiteral("生成") : QString();
}

QStringList ZuBOSheetItem::choiceTitles() const
{
    if (m_kind == KindCheck)
        return {yesText(), noText()};
    QStringList titles;
    if (hasComboItems()) {
        for (const ZuBOComboxItem *item : m_comboItems.items())
            titles.append(item->title());
    }
    return titles;
}

QString ZuBOSheetItem::displayText(const QString &value) const
{
    // toLongLong gives 0 for text that is not a number, so "0", "" and "abc" show "否", while "1"
    // and "2" show "是".
    if (m_kind == KindCheck)
        return value.toLongLong() != 0 ? yesText() : noText();
    if (hasComboItems()) {
        for (const ZuBOComboxItem *item : m_comboItems.items()) {
            // When several items share a value, the first one gives the title. A value no item has
            // falls through and is shown as it is.
            if (item->value() == value)
                return item->title();
        }
    }
    return value;
}

QString ZuBOSheetItem::storedValue(const QString &text) const
{
    // Just the exact text "否" stores "0"; other text stores "1".
    if (m_kind == KindCheck)
        return text == noText() ? QStringLiteral("0") : QStringLiteral("1");
    if (hasComboItems()) {
        for (const ZuBOComboxItem *item : m_comboItems.items()) {
            // Among equal titles the first item's value is stored; text that matches no title is
            // stored unchanged.
            if (item->title() == text)
                return item->value();
        }
    }
    return text;
}

QString ZuBOSheetItem::composeValue(const ValueLookup &lookup) const
{
    // With "A" for the source row and "B" for this row the result is "A B". The space is added
    // even when one of them is empty.
    if (m_kind == KindJoined)
        return lookup(m_transFromGuid) + QLatin1Char(' ') + lookup(m_keyGuid);
    return lookup(m_keyGuid);
}

QString ZuBOSheetItem::comboText() const
{
    QString text;
    if (!hasComboItems())
        return text;
    for (const ZuBOComboxItem *item : m_comboItems.items())
        text += item->value() + QLatin1Char('\t') + item->title() + QLatin1Char('\n');
    return text;
}

void ZuBOSheetItem::setComboText(const QString &text)
{
    m_comboItems.clear();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // A line "1<TAB>Yes" gives value "1" and title "Yes"; "1" alone gives an empty title, and
        // pieces after the second are ignored.
        const QStringList pieces = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        // A line made of tabs alone has no pieces, so at(0) would be out of range.
        if (pieces.isEmpty())
            continue;
        m_comboItems.append(new ZuBOComboxItem(pieces.at(0), pieces.size() > 1 ? pieces.at(1) : QString()));
    }
}
