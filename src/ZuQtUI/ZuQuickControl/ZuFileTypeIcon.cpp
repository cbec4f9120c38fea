/*
 * Produces the pictures for file types and folders. Both public getters go through fromSource,
 * which calls the replaceable source if one is set and the built-in lookup otherwise. The built-in
 * path tries the icon theme, then the widget file icons, and finally paints a page itself.
 */
#include "ZuFileTypeIcon.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

namespace {
// Guards g_source, which is shared by the whole process; reads and writes both take it.
QMutex g_sourceMutex;
ZuFileTypeIcon::Source g_source;

QPixmap largest(const QIcon &icon)
{
    // QIcon may return a smaller pixmap than the size asked for, but it does not scale one up.
    return icon.isNull() ? QPixmap() : icon.pixmap(ZuFileTypeIcon::kLargeSize, ZuFileTypeIcon::kLargeSize);
}

// The file icon provider paints through the widget style, which needs the widget application.
bool haveWidgetStyle()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

QPixmap ZuFileTypeIcon::forExtension(const QString &extension)
{
    return fromSource(extension, false);
}

QPixmap ZuFileTypeIcon::forFolder()
{
    return fromSource(QString(), true);
}

void ZuFileTypeIcon::setSource(Source source)
{
    QMutexLocker lock(&g_sourceMutex);
    g_source = std::move(source);
}

QPixmap ZuFileTypeIcon::fromSource(const QString &extension, bool folder)
{
    Source source;
    {
        // The function is copied under the lock and called after its release, so a source may
        // itself call setSource without deadlocking, and a slow one does not block other callers.
        QMutexLocker lock(&g_sourceMutex);
        source = g_source;
    }
    // A null pixmap from a custom source is returned as it is; the built-in lookup is not tried
    // after it.
    return source ? source(extension, folder) : builtIn(extension, folder);
}

QPixmap ZuFileTypeIcon::builtIn(const QString &extension, bool folder)
{
    QPixmap picture;
    if (folder) {
        picture = largest(QIcon::fromTheme(QStringLiteral("folder")));
        if (picture.isNull() && haveWidgetStyle())
            picture = largest(QFileIconProvider().icon(QFileIconProvider::Folder));
    } else {
        // MatchExtension looks at the name alone, so the file need not exist: "pdf" is looked up
        // as "file.pdf".
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
        // The second icon is the theme's fallback: the generic icon is used when the theme lacks
        // the specific one.
        picture = largest(QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName())));
        if (picture.isNull() && haveWidgetStyle())
            picture = largest(QFileIconProvider().icon(QFileIconProvider::File));
    }
    return picture.isNull() ? drawPage(folder ? QString() : extension) : picture;
}

// A sheet with a folded corner; files also carry the first letters of their extension in a band.
QPixmap ZuFileTypeIcon::drawPage(const QString &extension)
{
    QPixmap pixmap(kLargeSize, kLargeSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are fractions of the edge, so the drawing scales with kLargeSize; at 256 the
    // page's left side lies at 51.2.
    const qreal s = kLargeSize;
    QPainterPath page;
    page.moveTo(s * 0.2, s * 0.08);
    page.lineTo(s * 0.62, s * 0.08);
    page.lineTo(s * 0.8, s * 0.26);
    page.lineTo(s * 0.8, s * 0.92);
    page.lineTo(s * 0.2, s * 0.92);
    page.closeSubpath();
    p.setPen(QPen(QColor("#7A8699"), s / 64));
    p.setBrush(QColor("#F4F6FA"));
    p.drawPath(page);
    p.drawLine(QPointF(s * 0.62, s * 0.08), QPointF(s * 0.62, s * 0.26));
    p.drawLine(QPointF(s * 0.62, s * 0.26), QPointF(s * 0.8, s * 0.26));
    if (!extension.isEmpty()) {
        // The band spans 0.12 to 0.88 of the width and so sticks out on both sides of the page,
        // which spans 0.2 to 0.8.
        const QRectF band(s * 0.12, s * 0.56, s * 0.76, s * 0.2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#3B6FD4"));
        p.drawRoundedRect(band, s / 40, s / 40);
        QFont font;
        font.setPixelSize(int(s * 0.13));
        font.setBold(true);
        p.setFont(font);
        // The band was filled without a pen; text needs one to be visible.
        p.setPen(Qt::white);
        // Only four characters are kept: "markdown" becomes "MARK".
        p.drawText(band, Qt::AlignCenter, extension.left(4).toUpper());
    }
    return pixmap;
}
