#pragma once

#include "ZuBQuickPanel.h"

// The question asked when the user double-clicks a tab ("qrc:/ZuBrowser/ZuBDoubleClick.qml"):
// close the tab or not, with a box to remember the choice. "是" emits yesExit, "否" windowExit.
class ZUBROWSER_EXPORT ZuBDoubleClicked : public ZuBQuickPanel
{
    Q_OBJECT

public:
    explicit ZuBDoubleClicked(QWidget *parent = nullptr);
    ~ZuBDoubleClicked() override;

    bool isYes() const { return m_isYes; }
    bool isRemember() const { return m_isRemember; }

    Q_INVOKABLE void yesClicked();
    Q_INVOKABLE void noClicked();
    Q_INVOKABLE bool getIsRemember() const { return m_isRemember; }
    Q_INVOKABLE void setIsRemember(bool isRemember) { m_isRemember = isRemember; }

signals:
    void yesExit();
    void windowExit();

private:
    bool m_isRemember = false;
    bool m_isYes = false;
};
