#pragma once

#include "zuqtui_global.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuSC_OwnedList.h"

#include <QObject>
#include <QString>

class ZuSC_WebStepItem;

// One titled section of a guide: the steps it owns and the width of their pictures.
class ZUQTUI_EXPORT ZuSC_WebStepList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ getTitle NOTIFY titleChanged)
    Q_PROPERTY(QList<QObject *> stepList READ qml_getStepList NOTIFY stepListChanged)

public:
    ZuSC_WebStepList();
    ~ZuSC_WebStepList() override;

    QString getTitle() const { return m_title; }
    void setTitle(const QString &title);
    int getWidth() const { return m_width; }
    void setWidth(int width);

    ZuSC_WebStepItem *addStep(const QString &step, const QString &title,
                              const QString &textBeforeUrls, const QString &detail,
                              const QString &url, const QString &urlTitle, int width, bool notify);
    // Takes every step out without a signal; notify_stepChanged() tells QML.
    void clear();
    void notify_stepChanged();
    int getStepCount() const { return m_steps.count(); }
    ZuSC_WebStepItem *getStep(int index) const { return m_steps.at(index); }

    Q_INVOKABLE QList<QObject *> qml_getStepList() const;
    // 163 per step plus the list's width per picture.
    Q_INVOKABLE int qml_getListHeigth() const;

signals:
    void titleChanged();
    void stepListChanged();

private:
    QString m_title;
    int m_width = 0;
    ZuSC_OwnedList<ZuSC_WebStepItem> m_steps;
};

#endif
