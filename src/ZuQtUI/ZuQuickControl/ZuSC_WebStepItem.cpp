/*
 * Holds the texts and pictures of one guide step for QML and reports a click on its link. Most of
 * the work lies in formatDetail(): setDetail() passes its text through it, so getDetail() returns
 * text with line-break tags and new numbers, not the text that was given.
 */
#include "ZuSC_WebStepItem.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuSC_SetAndNotify.h"
#include "ZuSC_WebStepImage.h"

#include <QQmlEngine>
#include <QRegularExpression>

ZuSC_WebStepItem::ZuSC_WebStepItem()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebStepItem::~ZuSC_WebStepItem() = default;

QString ZuSC_WebStepItem::formatDetail(const QString &detail)
{
    static const QRegularExpression numberMark(QStringLiteral("\\(\\d+\\)"));
    const int lineLength = 14;
    const QString br = QStringLiteral("<br>");

    QString text = detail.trimmed();
    // Brings both kinds of parentheses to one form, so that the pattern and the test for a leading
    // "(1)" need to know only that form.
    text.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
    // Has to be tested before the split, which drops the marks. Without a leading "(1)" the first
    // piece counts as an introduction and gets no number: "Intro(1)a(2)b" numbers only a and b.
    const bool startsAtOne = text.startsWith(QLatin1String("(1)"));

    QStringList pieces = text.split(numberMark, Qt::SkipEmptyParts);
    // Reached by an empty text or one made of marks alone, such as "(1)(2)".
    if (pieces.isEmpty())
        return text;

    int number = 1;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0 || startsAtOne)
            pieces[i].prepend(QString(QChar(0xFF08)) + QString::number(number++) + QChar(0xFF09));
    }

    QString result;
    for (int i = 0; i < pieces.size(); ++i) {
        QString piece = pieces.at(i);
        // Goes from the last break to the first, because an insertion shifts the characters behind
        // it. A piece of 30 characters, its mark included, gets breaks at 28 and then 14; one of
        // exactly 14 gives 13 / 14 = 0 and stays whole.
        for (int n = (piece.size() - 1) / lineLength; n > 0; --n)
            piece.insert(lineLength * n, br);
        result += piece;
        if (i + 1 < pieces.size())
            result += br;
    }
    return result;
}

void ZuSC_WebStepItem::setUrlTitleTextExit(bool exists)
{
    m_urlTitleTextExit = exists;
}

void ZuSC_WebStepItem::setDetailTextExit(bool exists)
{
    m_detailTextExit = exists;
}

void ZuSC_WebStepItem::setWidth(int width)
{
    m_width = width;
}

void ZuSC_WebStepItem::setStep(const QString &step)
{
    ZuSC_SetAndNotify(this, m_step, step, &ZuSC_WebStepItem::stepChanged);
}

void ZuSC_WebStepItem::setTitle(const QString &title)
{
    ZuSC_SetAndNotify(this, m_title, title, &ZuSC_WebStepItem::titleChanged);
}

void ZuSC_WebStepItem::setTextBeforeUrls(const QString &text)
{
    ZuSC_SetAndNotify(this, m_textBeforeUrls, text, &ZuSC_WebStepItem::textBeforeUrlsChanged);
}

void ZuSC_WebStepItem::setDetail(const QString &detail)
{
    ZuSC_SetAndNotify(this, m_detail, formatDetail(detail), &ZuSC_WebStepItem::detailChanged);
}

void ZuSC_WebStepItem::setUrl(const QString &url)
{
    m_url = url;
}

void ZuSC_WebStepItem::setUrlTitle(const QString &urlTitle)
{
    ZuSC_SetAndNotify(this, m_urlTitle, urlTitle, &ZuSC_WebStepItem::urlTitleChanged);
}

ZuSC_WebStepImage *ZuSC_WebStepItem::addImage(const QString &path)
{
    auto *image = m_images.append(new ZuSC_WebStepImage);
    image->setImagePath(path);
    return image;
}

QList<QObject *> ZuSC_WebStepItem::qml_getImageList() const
{
    return m_images.objects();
}

void ZuSC_WebStepItem::qml_clickUrlTitleText(const QString &text)
{
    if (!text.trimmed().isEmpty())
        emit urlClicked(m_url);
}

#endif
