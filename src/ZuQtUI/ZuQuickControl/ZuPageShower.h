#pragma once

#include "zuqtui_global.h"

#include <QDialog>
#include <QList>

class ZuDeclarativeView;

namespace zupage_shower {

class PageInfo;

// A dialog that shows a list of pictures as a slide show: one picture at a time filling the
// dialog, buttons to go back and forth, a row of dots for direct choice, and an automatic step
// to the next picture every showInterval milliseconds that stops at the last one. The dialog owns
// its pages. The caller sizes it and shows or executes it.
class ZUQTUI_EXPORT ZuPageShower : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> pages READ GetPages NOTIFY onPagesChanged)
    Q_PROPERTY(int showInterval READ GetShowInterval NOTIFY showIntervalChanged)

public:
    // Takes the pages over.
    explicit ZuPageShower(const QList<PageInfo *> &pages);
    ~ZuPageShower() override;

    // Replaces the pages: the new ones are taken over and shown, the old ones that are not among
    // them are deleted once QML has let go of them.
    void SetPages(const QList<PageInfo *> &pages);
    QList<QObject *> GetPages() const;

    // 10000 ms.
    int GetShowInterval() const;

    // For tests: makes every page shower made afterwards step every `ms` milliseconds;
    // 0 brings back the fixed 10000 ms.
    static void SetShowIntervalForTests(int ms);

signals:
    void onPagesChanged();
    void showIntervalChanged();

private:
    void __Init();
    void __ClearPages();

    ZuDeclarativeView *m_view = nullptr;
    QList<PageInfo *> m_pages;
    int m_showInterval;
};

} // namespace zupage_shower
