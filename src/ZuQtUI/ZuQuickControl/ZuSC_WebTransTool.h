#pragma once

#include "zuqtui_global.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuASC_Object.h"

#include <QPair>
#include <QStringList>
#include <QVector>

// Word translator and currency converter panels of the form sheet (kind "zusc_webTransTool").
// The control owns the choice tables and turns a button press into translete or currency with
// the text and the two chosen indices; the program answers with setNewWord or setDestAmount.
class ZUQTUI_EXPORT ZuSC_WebTransTool : public ZuASC_Object
{
    Q_OBJECT
    Q_PROPERTY(QString oldWord READ getOldWord NOTIFY oldWordChange)
    Q_PROPERTY(QString newWord READ getNewWord NOTIFY newWordChange)
    Q_PROPERTY(QStringList oldWordKinds READ getOldWordTitles NOTIFY oldWordkindsChange)
    Q_PROPERTY(QStringList newWordKinds READ getNewWordTitles NOTIFY newWordkindsChange)
    Q_PROPERTY(QString srcAmount READ getSrcAmount NOTIFY srcAmountChange)
    Q_PROPERTY(QString destAmount READ getDestAmount NOTIFY destAmountChange)
    Q_PROPERTY(QStringList srcMoneyKinds READ getSrcMoneyKindsTitles NOTIFY srcMoneyKindsChange)
    Q_PROPERTY(QStringList destMoneyKinds READ getDestMoneyKindsTitles NOTIFY destMoneyKindsChange)

public:
    // The default constructor leaves the choice tables empty; the keyed one fills them.
    ZuSC_WebTransTool();
    explicit ZuSC_WebTransTool(int key);
    ~ZuSC_WebTransTool() override;

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    // Raise translete / currency with the same values; an index outside its table is ignored.
    Q_INVOKABLE void transBegin(const QString &srcWord, int srcKind, int destKind);
    Q_INVOKABLE void currencyBegin(const QString &srcAmount, int srcMoneyKind, int destMoneyKind);

    // Store the answer and always tell QML, also for an equal text.
    void setNewWord(const QString &word);
    void setDestAmount(const QString &amount);

    // The code of that row of the table; empty outside the table.
    QString getOldWordCode(int index) const;
    QString getNewWordCode(int index) const;
    QString getSrcMoneyKindCode(int index) const;
    QString getDestMoneyKindCode(int index) const;

    QStringList getOldWordTitles() const;
    QStringList getNewWordTitles() const;
    QStringList getSrcMoneyKindsTitles() const;
    QStringList getDestMoneyKindsTitles() const;
    QString getOldWord() const { return m_oldWord; }
    QString getNewWord() const { return m_newWord; }
    QString getSrcAmount() const { return m_srcAmount; }
    QString getDestAmount() const { return m_destAmount; }

signals:
    void translete(const QString &srcWord, int srcKind, int destKind);
    void currency(const QString &srcAmount, int srcMoneyKind, int destMoneyKind);
    void oldWordChange();
    void newWordChange();
    void oldWordkindsChange();
    void newWordkindsChange();
    void srcAmountChange();
    void destAmountChange();
    void srcMoneyKindsChange();
    void destMoneyKindsChange();

private:
    // (code, title) rows of a choice table.
    using Table = QVector<QPair<QString, QString>>;

    static QString codeAt(const Table &table, int index);
    static QStringList titlesOf(const Table &table);
    static bool inRange(const Table &table, int index);

    QString m_oldWord;
    QString m_newWord;
    QString m_srcAmount;
    QString m_destAmount;
    Table m_oldWordKinds;
    Table m_newWordKinds;
    Table m_srcMoneyKinds;
    Table m_destMoneyKinds;
};

#endif
