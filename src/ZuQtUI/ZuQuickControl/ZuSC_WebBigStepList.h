#pragma once

#include "zuqtui_global.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuASC_Object.h"
#include "ZuSC_OwnedList.h"

class ZuSC_WebStepList;

// A guide as a column of titled sections (kind "zusc_webBigStepList"). The program builds the
// tree with notify false and then calls notify_bigStepChanged() once.
class ZUQTUI_EXPORT ZuSC_WebBigStepList : public ZuASC_Object
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> bigStepList READ qml_getBigStepList NOTIFY bigStepListChanged)

public:
    ZuSC_WebBigStepList();
    explicit ZuSC_WebBigStepList(int key);
    ~ZuSC_WebBigStepList() override;

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    ZuSC_WebStepList *addStepList(const QString &title, int width, bool notify);
    // Takes every section out without a signal; notify_bigStepChanged() tells QML.
    void clear();
    void notify_bigStepChanged();
    int getStepListCount() const { return m_lists.count(); }
    ZuSC_WebStepList *getStepList(int index) const { return m_lists.at(index); }

    QList<QObject *> qml_getBigStepList() const;

signals:
    void bigStepListChanged();

private:
    ZuSC_OwnedList<ZuSC_WebStepList> m_lists;
};

#endif
