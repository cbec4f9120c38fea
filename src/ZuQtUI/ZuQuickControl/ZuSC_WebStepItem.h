#pragma once

#include "zuqtui_global.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuSC_OwnedList.h"

#include <QObject>
#include <QString>

class ZuSC_WebStepImage;

// One numbered step of a guide section: title, an optional line of text ending in a link, an
// optional detail text (stored formatted, see formatDetail) and optional pictures it owns.
class ZUQTUI_EXPORT ZuSC_WebStepItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isUrlTitleTextExit READ isUrlTitleTextExit NOTIFY UrlTitleTextExitChanged)
    Q_PROPERTY(bool isDetailTextExit READ isDetailTextExit NOTIFY DetailTextExitChanged)
    Q_PROPERTY(QString step READ getStep NOTIFY stepChanged)
    Q_PROPERTY(QString title READ getTitle NOTIFY titleChanged)
    Q_PROPERTY(QString textBeforeUrls READ getTextBeforeUrls NOTIFY textBeforeUrlsChanged)
    Q_PROPERTY(QString detail READ getDetail NOTIFY detailChanged)
    Q_PROPERTY(QString url READ getUrl NOTIFY urlChanged)
    Q_PROPERTY(QString urlTitle READ getUrlTitle NOTIFY urlTitleChanged)
    Q_PROPERTY(QList<QObject *> imageList READ qml_getImageList NOTIFY imageListChanged)

public:
    ZuSC_WebStepItem();
    ~ZuSC_WebStepItem() override;

    // The detail as shown: every numbered point "(n)" on its own line, renumbered from 1 with
    // full-width parentheses, and a line break after every 14 characters of a point.
    static QString formatDetail(const QString &detail);

    bool isUrlTitleTextExit() const { return m_urlTitleTextExit; }
    void setUrlTitleTextExit(bool exists);
    bool isDetailTextExit() const { return m_detailTextExit; }
    void setDetailTextExit(bool exists);
    Q_INVOKABLE int qml_getWidth() const { return m_width; }
    void setWidth(int width);
    QString getStep() const { return m_step; }
    void setStep(const QString &step);
    QString getTitle() const { return m_title; }
    void setTitle(const QString &title);
    QString getTextBeforeUrls() const { return m_textBeforeUrls; }
    void setTextBeforeUrls(const QString &text);
    QString getDetail() const { return m_detail; }
    // Stores the detail formatted.
    void setDetail(const QString &detail);
    QString getUrl() const { return m_url; }
    void setUrl(const QString &url);
    QString getUrlTitle() const { return m_urlTitle; }
    void setUrlTitle(const QString &urlTitle);

    // Appends a picture with that path; the step owns it.
    ZuSC_WebStepImage *addImage(const QString &path);
    QList<QObject *> qml_getImageList() const;
    Q_INVOKABLE int qml_getImageCount() const { return m_images.count(); }
    // Reports the step's own link when the clicked text is not blank.
    Q_INVOKABLE void qml_clickUrlTitleText(const QString &text);

signals:
    void UrlTitleTextExitChanged();
    void DetailTextExitChanged();
    void stepChanged();
    void titleChanged();
    void textBeforeUrlsChanged();
    void detailChanged();
    void urlChanged();
    void urlTitleChanged();
    void imageListChanged();
    void urlClicked(const QString &url);

private:
    bool m_urlTitleTextExit = true;
    bool m_detailTextExit = true;
    int m_width = 0;
    QString m_step;
    QString m_title;
    QString m_textBeforeUrls;
    QString m_detail;
    QString m_url;
    QString m_urlTitle;
    ZuSC_OwnedList<ZuSC_WebStepImage> m_images;
};

#endif
