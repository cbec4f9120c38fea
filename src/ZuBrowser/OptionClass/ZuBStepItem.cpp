#include "ZuBStepItem.h"

ZuBStepItem::ZuBStepItem() = default;

ZuBStepItem::ZuBStepItem(const QString &step, const QString &title, const QString &textBeforeUrls,
                         const QString &detail, const QString &url, const QString &urlTitle)
    : m_step(step)
    , m_title(title)
    , m_textBeforeUrls(textBeforeUrls)
    , m_detail(detail)
    , m_url(url)
    , m_urlTitle(urlTitle)
{
}

ZuBStepItem::~ZuBStepItem() = default;

void ZuBStepItem::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("Step"), m_step)
        && looper.Visit(QStringLiteral("Title"), m_title)
        && looper.Visit(QStringLiteral("TextBeforeUrls"), m_textBeforeUrls)
        && looper.Visit(QStringLiteral("Detail"), m_detail)
        && looper.Visit(QStringLiteral("Url"), m_url)
        && looper.Visit(QStringLiteral("UrlTitle"), m_urlTitle);
}

void ZuBStepItem::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_images.proxy();
    fn(QStringLiteral("ImageList"), proxy, ZuNewItemCreator<ZuBStepImage>());
}
