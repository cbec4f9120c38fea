#pragma once

#include "zuqtui_global.h"

#include <QQuickWidget>

#include <memory>

class ZuSC_ObjectCore;

// Common part of the QML hosts of the controls: a Qt Quick widget that owns one control
// registry, publishes its size to QML as zusc_width / zusc_height, and sizes the root object
// to itself. The QML is always torn down before the registry, so no live binding ever calls a
// registry that is going. Where no OpenGL context can be made it draws with Qt Quick's software
// renderer, whoever holds it (ZuQuickRendering, before the widget makes its scene).
class ZUQTUI_EXPORT ZuSC_AQuickHost : public QQuickWidget
{
    Q_OBJECT
    Q_PROPERTY(int zusc_width READ getWidth NOTIFY sizeChanged)
    Q_PROPERTY(int zusc_height READ getHeight NOTIFY sizeChanged)

public:
    ~ZuSC_AQuickHost() override;

    ZuSC_ObjectCore *getCoreObejct() const { return m_core.get(); }
    // The size at the last resize event; 0 before the first.
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

signals:
    void sizeChanged();

protected:
    explicit ZuSC_AQuickHost(QWidget *parent);

    void _setCore(std::unique_ptr<ZuSC_ObjectCore> core);
    // Drops the screen, then the registry; derived hosts call it first in their destructor,
    // while their own properties still answer QML.
    void _tearDown();
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<ZuSC_ObjectCore> m_core;
    int m_width = 0;
    int m_height = 0;
};
