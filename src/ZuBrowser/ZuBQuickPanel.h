#pragma once

#include "zubrowser_global.h"

#include <QQuickWidget>

// The base of the browser's small Qt Quick panels: a Qt Quick widget whose screen reaches it as
// "ZuParentWidget" and is sized by its ZU_Width and ZU_Height, updated on every resize.
class ZUBROWSER_EXPORT ZuBQuickPanel : public QQuickWidget
{
    Q_OBJECT
    Q_PROPERTY(int ZU_Width READ zuWidth NOTIFY SizeChanged)
    Q_PROPERTY(int ZU_Height READ zuHeight NOTIFY SizeChanged)

public:
    ~ZuBQuickPanel() override;

    int zuWidth() const { return m_width; }
    int zuHeight() const { return m_height; }

signals:
    void SizeChanged();

protected:
    explicit ZuBQuickPanel(QWidget *parent = nullptr);

    // Publishes the panel as "ZuParentWidget", then loads source. Called by the derived
    // constructor once the panel is whole: the screen binds to the derived panel's properties and
    // methods from its first line.
    void loadScreen(const QUrl &source);

    void resizeEvent(QResizeEvent *event) override;

private:
    int m_width = 0;
    int m_height = 0;
};
