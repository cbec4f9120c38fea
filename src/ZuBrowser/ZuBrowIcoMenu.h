#pragma once

#include "ZuBQuickPanel.h"

// The menu that opens from the logo button ("qrc:/ZuBrowser/ZuBrowIcoMenu.qml"): the product's
// logo and title, and the entry "Internet选项". The logo closes the menu (menuExit); the entry
// closes it and asks for the Internet options (internetOptionsAsked), which the main window
// answers with its proxy settings.
class ZUBROWSER_EXPORT ZuBrowIcoMenu : public ZuBQuickPanel
{
    Q_OBJECT
    Q_PROPERTY(QString productTitle READ productTitle NOTIFY productTitleChanged)

public:
    explicit ZuBrowIcoMenu(QWidget *parent = nullptr);
    ~ZuBrowIcoMenu() override;

    QString productTitle() const { return m_productTitle; }
    void setProductTitle(const QString &title);

    // The Internet options entry: menuExit, then internetOptionsAsked.
    Q_INVOKABLE void testClicked();

signals:
    void menuExit();
    void internetOptionsAsked();
    void productTitleChanged();

private:
    QString m_productTitle;
};
