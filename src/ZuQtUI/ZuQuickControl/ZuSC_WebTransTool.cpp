/*
 * Offers the choices of a word translator and a currency converter; the translating and converting
 * happen elsewhere. QML shows the titles and passes a text with two row indices to transBegin() or
 * currencyBegin(), whose signals hand them on. A receiver can turn the indices into service codes
 * with the code getters and returns the answer through setNewWord() or setDestAmount(). Source and
 * target tables differ in order, so an index has a meaning only together with its own table.
 */
#include "ZuSC_WebTransTool.h"

#if !defined(ZU_UPDATER_BUILD)

ZuSC_WebTransTool::ZuSC_WebTransTool()
    : ZuASC_Object(-1)
{
}

ZuSC_WebTransTool::ZuSC_WebTransTool(int key)
    : ZuASC_Object(key)
{
    // Language codes of the word-translation service; the target table offers Japanese first.
    m_oldWordKinds = {
        {"auto", "自动检测"}, {"jp", "日语"},     {"en", "英语"},     {"zh", "中文"},
        {"ru", "俄语"},       {"fra", "法语"},    {"kor", "韩文"},    {"de", "德语"},
        {"spa", "西班牙语"},  {"pt", "葡萄牙语"}, {"it", "意大利语"}, {"th", "泰语"},
        {"ara", "阿拉伯语"},  {"yue", "粤语"},    {"wyw", "文言文"},
    };
    m_newWordKinds = m_oldWordKinds;
    // Row 0 is now "jp" and row 1 "auto", the reverse of the source table; from row 2 on both
    // tables agree.
    m_newWordKinds.swapItemsAt(0, 1);

    // ISO 4217 codes of the currency service; both tables carry the Canadian dollar twice.
    m_srcMoneyKinds = {
        {"JPY", "日元"}, {"CNY", "人民币"},   {"CAD", "加拿大元"}, {"EUR", "欧元"},
        {"KRW", "韩元"}, {"CAD", "加拿大元"}, {"USD", "美元"},
    };
    m_destMoneyKinds = m_srcMoneyKinds;
    // Index 0 on both sides thus means JPY to CNY and not a currency to itself.
    m_destMoneyKinds.swapItemsAt(0, 1);
}

ZuSC_WebTransTool::~ZuSC_WebTransTool() = default;

QString ZuSC_WebTransTool::getControlKind() const
{
    return QStringLiteral("zusc_webTransTool");
}

ZuASC_Object *ZuSC_WebTransTool::createNew(int key) const
{
    // Uses the keyed constructor, so the new control has filled tables even if this one was made
    // without a key.
    return new ZuSC_WebTransTool(key);
}

void ZuSC_WebTransTool::transBegin(const QString &srcWord, int srcKind, int destKind)
{
    // Each index is checked against its own table, so a receiver of the signal can look up both
    // codes without getting an empty one.
    if (inRange(m_oldWordKinds, srcKind) && inRange(m_newWordKinds, destKind))
        emit translete(srcWord, srcKind, destKind);
}

void ZuSC_WebTransTool::currencyBegin(const QString &srcAmount, int srcMoneyKind, int destMoneyKind)
{
    if (inRange(m_srcMoneyKinds, srcMoneyKind) && inRange(m_destMoneyKinds, destMoneyKind))
        emit currency(srcAmount, srcMoneyKind, destMoneyKind);
}

void ZuSC_WebTransTool::setNewWord(const QString &word)
{
    m_newWord = word;
    emit newWordChange();
}

void ZuSC_WebTransTool::setDestAmount(const QString &amount)
{
    m_destAmount = amount;
    emit destAmountChange();
}

QString ZuSC_WebTransTool::getOldWordCode(int index) const
{
    return codeAt(m_oldWordKinds, index);
}

QString ZuSC_WebTransTool::getNewWordCode(int index) const
{
    return codeAt(m_newWordKinds, index);
}

QString ZuSC_WebTransTool::getSrcMoneyKindCode(int index) const
{
    return codeAt(m_srcMoneyKinds, index);
}

QString ZuSC_WebTransTool::getDestMoneyKindCode(int index) const
{
    return codeAt(m_destMoneyKinds, index);
}

QStringList ZuSC_WebTransTool::getOldWordTitles() const
{
    return titlesOf(m_oldWordKinds);
}

QStringList ZuSC_WebTransTool::getNewWordTitles() const
{
    return titlesOf(m_newWordKinds);
}

QStringList ZuSC_WebTransTool::getSrcMoneyKindsTitles() const
{
    return titlesOf(m_srcMoneyKinds);
}

QStringList ZuSC_WebTransTool::getDestMoneyKindsTitles() const
{
    return titlesOf(m_destMoneyKinds);
}

QString ZuSC_WebTransTool::codeAt(const Table &table, int index)
{
    return inRange(table, index) ? table.at(index).first : QString();
}

QStringList ZuSC_WebTransTool::titlesOf(const Table &table)
{
    // Titles keep the order of the rows, so a position in this list is the index that codeAt()
    // expects.
    QStringList titles;
    titles.reserve(table.size());
    for (const auto &row : table)
        titles.append(row.second);
    return titles;
}

bool ZuSC_WebTransTool::inRange(const Table &table, int index)
{
    // A negative index, such as -1 for no selection, is refused like one past the end; an empty
    // table refuses every index.
    return index >= 0 && index < table.size();
}

#endif
