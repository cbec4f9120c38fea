#include "ZuBWebComboBox.h"

#include "ZuLog.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QRegularExpression>

// The icons that have arrived, by icon address; read by the image provider, possibly in the
// engine's image thread.
struct ZuBWebIconCache
{
    QImage find(const QString &key) const
    {
        QMutexLocker locker(&mutex);
        return images.value(key);
    }
    void insert(const QString &key, const QImage &image)
    {
        QMutexLocker locker(&mutex);
        images.insert(key, image);
    }
    bool contains(const QString &key) const
    {
        QMutexLocker locker(&mutex);
        return images.contains(key);
    }

    mutable QMutex mutex;
    QHash<QString, QImage> images;
};

namespace {

const char ContextName[] = "ZuUrlsWidget";

// Hands the cached icons to the screen; the cache outlives the combo box while the engine
// keeps the provider.
class IconProvider : public QQuickImageProvider
{
public:
    explicit IconProvider(std::shared_ptr<const ZuBWebIconCache> cache)
        : QQuickImageProvider(QQuickImageProvider::Image)
        , m_cache(std::move(cache))
    {
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QImage image = m_cache->find(QUrl::fromPercentEncoding(id.toUtf8()));
        if (!image.isNull() && requestedSize.isValid())
            image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (size)
            *size = image.size();
        return image;
    }

private:
    const std::shared_ptr<const ZuBWebIconCache> m_cache;
};

// The words of a text: the pieces between runs of non-word characters, empty pieces skipped.
QStringList words(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("\\W+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// The typed words appear among the first four words of the address: one typed word begins a
// word of the address; several equal consecutive words of it, the last one beginning its
// counterpart.
bool wordsMatch(const QStringList &typed, const QStringList &address)
{
    const int starts = std::min(4, int(address.size()));
    for (int start = 0; start < starts; ++start) {
        if (start + typed.size() > address.size())
            break;
        bool match = true;
        for (int k = 0; k < typed.size() && match; ++k) {
            const QString &word = address.at(start + k);
            const bool last = k == typed.size() - 1;
            match = last ? word.startsWith(typed.at(k), Qt::CaseInsensitive)
                         : word.compare(typed.at(k), Qt::CaseInsensitive) == 0;
        }
        if (match)
            return true;
    }
    return false;
}

QString withoutLineFeeds(QString text)
{
    return text.remove(QLatin1Char('\n'));
}

bool holdsLineFeedAfterFirst(const QString &text)
{
    return text.indexOf(QLatin1Char('\n'), 1) >= 1;
}

} // namespace

ZuBWebComboBox::ZuBWebComboBox(QObject *parent)
    : QObject(parent)
    , m_icons(std::make_shared<ZuBWebIconCache>())
    , m_network(new QNetworkAccessManager(this))
{
}

ZuBWebComboBox::~ZuBWebComboBox() = default;

void ZuBWebComboBox::publishTo(QQmlEngine *engine, QQmlContext *context)
{
    const QString name = QLatin1String(IconProviderName);
    if (engine->imageProvider(name))
        engine->removeImageProvider(name);
    engine->addImageProvider(name, new IconProvider(m_icons));
    context->setContextProperty(QLatin1String(ContextName), this);
}

void ZuBWebComboBox::setWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit sizeChanged();
}

void ZuBWebComboBox::setHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    emit sizeChanged();
}

QList<QObject *> ZuBWebComboBox::itemList() const
{
    QList<QObject *> items;
    for (const QPointer<QObject> &item : m_items) {
        if (item)
            items << item.data();
    }
    return items;
}

void ZuBWebComboBox::setItemList(const QList<QObject *> &items)
{
    m_items.clear();
    for (QObject *item : items) {
        m_items << QPointer<QObject>(item);
        if (item) {
            connect(item, &QObject::destroyed, this, &ZuBWebComboBox::listChanged, Qt::UniqueConnection);
            fetchIcon(item->property("url").toString());
        }
    }
    emit listChanged();
}

void ZuBWebComboBox::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit comboboxTextChanged();
}

void ZuBWebComboBox::setFillAndSelectEdit(bool value)
{
    if (value == m_fillAndSelectEdit)
        return;
    m_fillAndSelectEdit = value;
    emit inputedByUser();
}

void ZuBWebComboBox::qml_SetText(const QString &text, bool isLineEditor)
{
    if (!isLineEditor) {
        setText(text);
        return;
    }
    m_text = withoutLineFeeds(text);
    emit comboboxTextChanged();
    if (holdsLineFeedAfterFirst(text))
        emit comboboxReturnClicked();
}

void ZuBWebComboBox::updateList(const QString &editText)
{
    // Return, or a click on an entry.
    if (holdsLineFeedAfterFirst(editText)) {
        setText(withoutLineFeeds(editText));
        emit updateUrlEdited(m_text);
        emit close();
        emit returnClicked(m_text);
        return;
    }
    // The arrow keys are moving the highlight.
    if (m_fillSelectedLine) {
        setText(editText);
        return;
    }
    // What was left of the old text once its selection (a completion) is taken away.
    const int oldLength = m_text.length();
    const int keptLength = m_hasSelection ? m_selectStart + oldLength - m_selectEnd : oldLength;
    const int newLength = editText.length();
    const bool shortened = m_hasSelection ? keptLength == newLength : newLength < oldLength;
    if (shortened) {
        setText(editText);
        resetFillSelected(false);
        setFillAndSelectEdit(false);
        emit urlChanged();
        resetCurIndex(-1);
        return;
    }
    // Typing over a selected completion grows what was typed.
    if (newLength <= keptLength)
        return;

    setText(editText);
    if (m_fillSelectedLine)
        resetFillSelected(false);
    emit urlChanged();
    resetCurIndex(-1);
    const QList<QObject *> items = itemList();
    if (items.isEmpty())
        return;

    const QStringList typed = words(editText);
    if (typed.isEmpty() || !editText.startsWith(typed.first()))
        return;
    const QString address = items.first()->property("url").toString();
    if (!wordsMatch(typed, words(address)))
        return;
    // Only an address that holds what was typed completes it.
    const int at = address.indexOf(editText, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    const QString completion = address.mid(at);
    m_selectStart = newLength;
    m_selectEnd = completion.length();
    setFillAndSelectEdit(true);
    setText(completion);
    setFillAndSelectEdit(false);
}

void ZuBWebComboBox::returnClick(const QString &editText)
{
    setText(editText);
    emit comboboxReturnClicked();
}

void ZuBWebComboBox::selectStr(const QString &editText)
{
    setText(editText);
}

void ZuBWebComboBox::resetCurIndex(int curIndex)
{
    m_curIndex = curIndex;
    emit curIndexChanged();
}

void ZuBWebComboBox::resetSelected(int start, int end)
{
    m_selectStart = start;
    m_selectEnd = end;
    m_hasSelection = start < end;
}

void ZuBWebComboBox::resetFillSelected(bool fillSelectedLine)
{
    m_fillSelectedLine = fillSelectedLine;
    emit keyUpOrDownPressed();
}

void ZuBWebComboBox::dialogClosedToUpdateUrl()
{
    emit updateUrlEdited(m_text);
}

QUrl ZuBWebComboBox::iconAddress(const QString &pageUrl)
{
    const QUrl page(pageUrl);
    const QString scheme = page.scheme().toLower();
    if (page.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    QUrl icon;
    icon.setScheme(scheme);
    icon.setHost(page.host());
    icon.setPort(page.port());
    icon.setPath(QStringLiteral("/favicon.ico"));
    return icon;
}

QString ZuBWebComboBox::iconSource(const QString &pageUrl) const
{
    const QString key = iconAddress(pageUrl).toString();
    if (key.isEmpty() || !m_icons->contains(key))
        return QString();
    return QStringLiteral("image://%1/%2").arg(QLatin1String(IconProviderName),
                                               QString::fromLatin1(QUrl::toPercentEncoding(key)));
}

void ZuBWebComboBox::fetchIcon(const QString &pageUrl)
{
    const QUrl address = iconAddress(pageUrl);
    const QString key = address.toString();
    if (key.isEmpty() || m_askedIcons.contains(key))
        return;
    m_askedIcons.insert(key);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(10000);
    QNetworkReply *reply = m_network->get(request);
    const std::shared_ptr<ZuBWebIconCache> cache = m_icons;
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, cache] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->read(256 * 1024));
        if (image.isNull()) {
            ZU_LOG(zulog::KindTrace, "no site icon from %s", key.toUtf8().constData());
            return;
        }
        cache->insert(key, image);
        ++m_iconRevision;
        emit iconsChanged();
    });
}
