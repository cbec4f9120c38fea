/*
 * Compiles a QML document from bytes and makes its root object the widget's content. Loading ends
 * in finishLoading, either directly from load or later through statusChanged, and settled is
 * emitted there whether or not a root object came out.
 */
#include "ZuBNoticeView.h"
#include "ZuBOfflineNetwork.h"

#include "ZuLog.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>

ZuBNoticeView::ZuBNoticeView(QWidget *parent)
    : QQuickWidget(parent)
{
    // The engine is the view's own and has not loaded anything yet.
    engine()->setNetworkAccessManagerFactory(&ZuBOfflineNetwork::instance());
    setResizeMode(QQuickWidget::SizeRootObjectToView);
}

ZuBNoticeView::~ZuBNoticeView()
{
    setSource(QUrl());
}

void ZuBNoticeView::load(const QByteArray &document, const QUrl &url)
{
    m_settled = false;
    m_component = new QQmlComponent(engine(), this);
    m_component->setData(document, url);
    // A document that needs no waiting is finished inside load, so settled can be emitted before
    // load returns; connect to it beforehand or ask isSettled afterwards.
    if (m_component->isLoading())
        connect(m_component, &QQmlComponent::statusChanged, this, &ZuBNoticeView::finishLoading);
    else
        finishLoading();
}

void ZuBNoticeView::finishLoading()
{
    if (!m_component || m_component->isLoading())
        return;
    QObject *root = m_component->isReady() ? m_component->create() : nullptr;
    // Read after create, so that errors from creating the root object are logged too.
    const QList<QQmlError> errors = m_component->errors();
    for (const QQmlError &error : errors)
        ZU_LOG(zulog::KindError, "notice: %s", error.toString().toUtf8().constData());
    if (root)
        setContent(m_component->url(), m_component, root);
    m_settled = true;
    emit settled();
}

QSize ZuBNoticeView::boundedSize(const QSize &asked, const QSize &available)
{
    // Raising the maximum to the minimum keeps qBound's limits in order: asked 500 x 50 with 100 x
    // 80 available gives 160 x 100.
    const int maxWidth = qMax(MinWidth, available.width());
    const int maxHeight = qMax(MinHeight, available.height());
    return QSize(qBound(int(MinWidth), asked.width(), maxWidth), qBound(int(MinHeight), asked.height(), maxHeight));
}
