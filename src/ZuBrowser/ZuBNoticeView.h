#pragma once

#include "zubrowser_global.h"

#include <QPointer>
#include <QQuickWidget>
#include <QSize>

class QQmlComponent;

// Shows one notice pushed by the command server: a QtQuick 2 document given as bytes, in a QML
// engine of the view's own. The engine reaches no network (ZuBOfflineNetwork: remote imports,
// images and requests all fail) and publishes nothing of the browser (no context property). A
// document that does not load (an error, a Qt Quick 1 document, a refused remote import) leaves
// the view empty; its errors are logged.
class ZUBROWSER_EXPORT ZuBNoticeView : public QQuickWidget
{
    Q_OBJECT

public:
    // The smallest notice shown: a notice of 0 x 0 would be a modal dialog nobody sees.
    static constexpr int MinWidth = 160;
    static constexpr int MinHeight = 100;

    explicit ZuBNoticeView(QWidget *parent = nullptr);
    ~ZuBNoticeView() override;

    // Loads document; url names it for errors and for resolving relative addresses.
    void load(const QByteArray &document, const QUrl &url);
    // True once the document has loaded or failed (a remote import makes loading wait).
    bool isSettled() const { return m_settled; }

    // asked, each side bounded by the minimum and by available (the screen's free area).
    static QSize boundedSize(const QSize &asked, const QSize &available);

signals:
    void settled();

private:
    void finishLoading();

    QPointer<QQmlComponent> m_component;
    bool m_settled = false;
};
