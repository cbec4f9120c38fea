#pragma once

#include "zubrowser_global.h"
#include "ZuBStepImage.h"
#include "ZuBRecordList.h"

// One step of a guide: its label, title, the text before its link, the explanation, the link
// (Url, UrlTitle) and its pictures. Attributes: Step, Title, TextBeforeUrls, Detail, Url, UrlTitle;
// list "ImageList".
class ZUBROWSER_EXPORT ZuBStepItem : public ZuFieldsObject
{
public:
    ZuBStepItem();
    ZuBStepItem(const QString &step, const QString &title, const QString &textBeforeUrls, const QString &detail,
                const QString &url, const QString &urlTitle);
    ~ZuBStepItem() override;
    ZuBStepItem(const ZuBStepItem &) = delete;
    ZuBStepItem &operator=(const ZuBStepItem &) = delete;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    QString step() const { return m_step; }
    QString title() const { return m_title; }
    QString textBeforeUrls() const { return m_textBeforeUrls; }
    QString detail() const { return m_detail; }
    QString url() const { return m_url; }
    QString urlTitle() const { return m_urlTitle; }

    int imageCount() const { return m_images.count(); }
    ZuBStepImage *imageAt(int index) const { return m_images.at(index); }
    ZuBStepImage *appendImage(ZuBStepImage *image) { return m_images.append(image); }
    const QList<ZuBStepImage *> &images() const { return m_images.items(); }

private:
    QString m_step;
    QString m_title;
    QString m_textBeforeUrls;
    QString m_detail;
    QString m_url;
    QString m_urlTitle;
    ZuBRecordList<ZuBStepImage> m_images;
};
