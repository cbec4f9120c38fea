/*
 * Collects the texts of a web page, sends them out for translation and switches the page between
 * both versions. A walk creates elements grouped into jobs, setTranslations fills in the answers
 * by job key, and the two show methods hand pairs of pieces to a ZuBPieceReplacer. The jobs are
 * the shared state; a lookup index is derived from them and rebuilt when m_indexDirty is set, so
 * whatever changes jobs or translations must set that flag. Operations on this state take the
 * lock, while walk, lookup and rebuildIndex count on their caller to hold it.
 */
#include "ZuBPageTranslater.h"

#include "ZuBPieceReplacer.h"

#include "ClientTranslater.h"

#include <QSet>
#include <QWebElement>

#include <algorithm>

// Also the separator for splitting a text into pieces: n masks give n + 1 pieces, one for each gap
// around the child elements.
const QString ZuBPageTranslater::Mask = QStringLiteral("#&!*!&#");

namespace {

void sendToTranslationClient(const QUuid &transID, long viewId, const QStringList &texts)
{
    ClientTranslater::instance().translateSentences(transID, viewId, texts);
}

} // namespace

ZuBPageTranslater::ZuBPageTranslater(std::function<void()> changed, Sender sender)
    : m_changed(std::move(changed))
    , m_sender(sender ? std::move(sender) : Sender(sendToTranslationClient))
{
}

ZuBPageTranslater::~ZuBPageTranslater() = default;

bool ZuBPageTranslater::isTextTag(const QString &localName)
{
    // "textarea" is left out: its text is what its form posts.
    static const QSet<QString> tags{
        QStringLiteral("p"),      QStringLiteral("div"),    QStringLiteral("pre"),   QStringLiteral("form"),
        QStringLiteral("title"),  QStringLiteral("h1"),     QStringLiteral("h2"),    QStringLiteral("h3"),
        QStringLiteral("h4"),     QStringLiteral("h5"),     QStringLiteral("h6"),    QStringLiteral("li"),
        QStringLiteral("dd"),     QStringLiteral("dt"),     QStringLiteral("option"), QStringLiteral("th"),
        QStringLiteral("td"),     QStringLiteral("a"),      QStringLiteral("span"),  QStringLiteral("label"),
        QStringLiteral("em"),     QStringLiteral("b"),      QStringLiteral("strong"), QStringLiteral("font"),
        QStringLiteral("br"),     QStringLiteral("button")};
    return tags.contains(localName);
}

// Finds each direct child's serialised markup inside the parent's and puts one mask in its place,
// which hides deeper descendants as well. A div holding "Hi ", a b element and "!" gives "Hi
// #&!*!&#!".
QString ZuBPageTranslater::maskedInnerXml(const QWebElement &element)
{
    QString markup = element.toInnerXml();
    for (QWebElement child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString outer = child.toOuterXml();
        if (markup.isEmpty() || outer.isEmpty())
            continue;
        // Children come in document order and earlier ones are already masked, so the first match
        // among identical siblings is the next one still unmasked. A child that is not found stays
        // as markup, and its "<" later keeps showTranslated from switching the element.
        const int at = markup.indexOf(outer);
        if (at >= 0)
            markup.replace(at, outer.size(), Mask);
    }
    return markup;
}

QString ZuBPageTranslater::removeComment(const QString &text)
{
    const int begin = text.indexOf(QLatin1String("<!-"));
    const int close = text.lastIndexOf(QLatin1String("-->"));
    if (begin < 0 || close < 0)
        return text;
    // close is the index of the first dash of "-->", so two further on is its ">". The result
    // serves only carriesText; the text stored for an element keeps its comments.
    const int end = close + 2;
    // True when the last closing mark stands before the first opening one; the text is then
    // returned unchanged.
    if (end < begin)
        return text;
    QString result = text;
    result.replace(begin, end - begin + 1, QLatin1Char(' '));
    return result;
}

bool ZuBPageTranslater::carriesText(const QString &masked)
{
    // Works on a copy, so the stored text keeps its spaces and masks. Two masks with " | " between
    // them leave nothing, and such an element is not collected.
    QString rest = removeComment(masked).trimmed();
    rest.remove(QLatin1Char('\n'));
    rest.remove(QLatin1Char(' '));
    rest.remove(QLatin1Char('\t'));
    rest.remove(QLatin1Char('|'));
    rest.remove(Mask);
    return !rest.isEmpty();
}

QString ZuBPageTranslater::pathOf(const QWebElement &element)
{
    if (element.isNull())
        return QString();
    // Joins the tag names from the outermost element inwards without separators, such as
    // "htmlbodydivp". walk extends paths the same way, and both must stay alike or known texts
    // would no longer be found.
    return pathOf(element.parent()) + element.localName();
}

QString ZuBPageTranslater::escapeAsText(const QString &translated)
{
    // Split before escaping, because the mask itself contains "&" and would be altered by it; the
    // join puts the masks back untouched.
    QStringList pieces = translated.split(Mask);
    for (QString &piece : pieces) {
        QString escaped;
        escaped.reserve(piece.size());
        for (const QChar c : qAsConst(piece)) {
            if (c == QLatin1Char('&'))
                escaped += QLatin1String("&amp;");
            else if (c == QLatin1Char('<'))
                escaped += QLatin1String("&lt;");
            else if (c == QLatin1Char('>'))
                escaped += QLatin1String("&gt;");
            else if (c == QChar(0x00a0))
                escaped += QLatin1String("&nbsp;");
            else
                escaped += c;
        }
        piece = escaped;
    }
    return pieces.join(Mask);
}

QString ZuBPageTranslater::plainTextOf(const QString &masked)
{
    static const struct
    {
        QLatin1String reference;
        QChar character;
    } references[] = {{QLatin1String("&amp;"), QLatin1Char('&')},
                      {QLatin1String("&lt;"), QLatin1Char('<')},
                      {QLatin1String("&gt;"), QLatin1Char('>')},
                      {QLatin1String("&nbsp;"), QChar(0x00a0)}};
    QString text;
    text.reserve(masked.size());
    // One pass from left to right, so a replaced character is not read again: "&amp;lt;" becomes
    // "&lt;" and not "<". An "&" that starts none of the four references is copied as it is, which
    // also preserves the masks.
    for (int i = 0; i < masked.size();) {
        bool replaced = false;
        if (masked.at(i) == QLatin1Char('&')) {
            for (const auto &entry : references) {
                if (masked.midRef(i, entry.reference.size()) == entry.reference) {
                    text += entry.character;
                    i += entry.reference.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            text += masked.at(i++);
    }
    return text;
}

void ZuBPageTranslater::rebuildIndex()
{
    if (!m_indexDirty)
        return;
    m_ordered.clear();
    m_byText.clear();
    m_byTranslation.clear();
    for (auto job = m_jobs.cbegin(); job != m_jobs.cend(); ++job) {
        for (const ElementPtr &element : job.value()) {
            const int position = m_ordered.size();
            m_ordered.append(element);
            const Key byText(element->path, element->text);
            // The first position is kept for duplicates, so later equal texts do not displace it.
            if (!m_byText.contains(byText))
                m_byText.insert(byText, position);
            if (!element->translatedText.isEmpty()) {
                const Key byTranslation(element->path, element->translatedText);
                if (!m_byTranslation.contains(byTranslation))
                    m_byTranslation.insert(byTranslation, position);
            }
        }
    }
    m_indexDirty = false;
}

// Finds the element whose original or translated text stands at this path; the translated form
// matters when the page already shows it. The earlier position wins: 5 by text and 2 by
// translation gives 2. It reads the index without looking at m_indexDirty, so rebuildIndex must
// have run before.
ZuBTransElement *ZuBPageTranslater::lookup(const QString &path, const QString &text)
{
    const Key key(path, text);
    const int byText = m_byText.value(key, -1);
    const int byTranslation = m_byTranslation.value(key, -1);
    int position = byText;
    if (position < 0 || (byTranslation >= 0 && byTranslation < position))
        position = byTranslation;
    return position < 0 ? nullptr : m_ordered.at(position).data();
}

// Goes depth first through all descendants, including those of elements that are no candidates
// themselves. New elements go only into list, not into the index, so two equal new texts in one
// walk become two elements.
void ZuBPageTranslater::walk(QList<ElementPtr> &list, const QWebElement &parent, const QString &parentPath,
                             bool collect)
{
    for (QWebElement child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString name = child.localName();
        const QString path = parentPath + name;
        // An option's text is what its form posts when it has no value of its own.
        const bool candidate = isTextTag(name)
            && !(name == QLatin1String("option") && !child.hasAttribute(QStringLiteral("value")));
        if (candidate) {
            const QString masked = maskedInnerXml(child);
            if (carriesText(masked)) {
                const QString text = masked.trimmed();
                if (ZuBTransElement *known = lookup(path, text)) {
                    // Only the page handle is replaced; translation and shown state stay. This
                    // reconnects stored texts with the new elements of a page loaded again.
                    known->element = child;
                } else if (collect) {
                    auto element = ElementPtr::create();
                    element->element = child;
                    element->path = path;
                    element->text = text;
                    // "Hi #&!*!&#!" gives the pieces "Hi " and "!".
                    element->pieces = text.split(Mask);
                    list.append(element);
                }
            }
        }
        walk(list, child, path, collect);
    }
}

QUuid ZuBPageTranslater::translatePage(long viewId, const QWebElement &root, const QString &url, bool collect)
{
    ZuMutexLocker locker(m_mutex);
    if (url != m_url) {
        // Jobs belong to one address. Dropping them also makes setTranslations ignore answers
        // still on their way for the former page.
        m_jobs.clear();
        m_indexDirty = true;
        m_changed();
        m_url = url;
    }
    const QUuid key = QUuid::createUuid();
    rebuildIndex();
    QList<ElementPtr> list;
    walk(list, root, pathOf(root), collect);
    if (!list.isEmpty()) {
        QStringList texts;
        texts.reserve(list.size());
        for (const ElementPtr &element : qAsConst(list))
            texts.append(plainTextOf(element->text));
        // Stored before the sender runs, so an answer delivered from within that call already
        // finds its job. The sender is called with the lock held.
        m_jobs.insert(key, list);
        m_indexDirty = true;
        m_changed();
        m_sender(key, viewId, texts);
    }
    return key;
}

void ZuBPageTranslater::setTranslations(const QUuid &transID, const QStringList &sentences)
{
    ZuMutexLocker locker(m_mutex);
    const auto job = m_jobs.find(transID);
    if (job == m_jobs.end())
        return;
    // Answers are matched by position: three sentences for five elements fill the first three and
    // leave the others as they were.
    const int count = std::min(sentences.size(), job.value().size());
    for (int i = 0; i < count; ++i) {
        ZuBTransElement &element = *job.value().at(i);
        // Escaped first and split afterwards, so the pieces have the form of page markup, like
        // those of the original text.
        element.translatedText = escapeAsText(sentences.at(i));
        element.translatedPieces = element.translatedText.split(Mask);
    }
    // The translated texts are lookup keys too. No change is notified, since no element's shown
    // state changed.
    m_indexDirty = true;
}

void ZuBPageTranslater::showTranslated()
{
    ZuMutexLocker locker(m_mutex);
    rebuildIndex();
    ZuBPieceReplacer replacer;
    QVector<ElementPtr> switched;
    for (const ElementPtr &element : qAsConst(m_ordered)) {
        // Pieces are paired by position, so a translation that gained or lost a mask cannot be
        // assigned to the gaps between the children and is left out.
        if (element->shown || element->translatedPieces.size() != element->pieces.size()
            || element->text.contains(QLatin1Char('<')))
            continue;
        replacer.add(element->element, element->pieces, element->translatedPieces);
        switched.append(element);
    }
    // The replacements are gathered and run together; the elements are marked as shown only
    // afterwards.
    replacer.run();
    for (const ElementPtr &element : qAsConst(switched)) {
        element->shown = true;
        m_changed();
    }
}

void ZuBPageTranslater::showUntranslated()
{
    ZuMutexLocker locker(m_mutex);
    rebuildIndex();
    ZuBPieceReplacer replacer;
    QVector<ElementPtr> switched;
    for (const ElementPtr &element : qAsConst(m_ordered)) {
        if (!element->shown)
            continue;
        // The same pairs as in showTranslated with the sides exchanged: the translated pieces are
        // looked for and the original ones put in.
        replacer.add(element->element, element->translatedPieces, element->pieces);
        switched.append(element);
    }
    replacer.run();
    for (const ElementPtr &element : qAsConst(switched)) {
        element->shown = false;
        m_changed();
    }
}

void ZuBPageTranslater::clearShown()
{
    ZuMutexLocker locker(m_mutex);
    for (const QList<ElementPtr> &job : qAsConst(m_jobs)) {
        for (const ElementPtr &element : job) {
            // A freshly loaded page shows its original texts. With the old mark left on,
            // showTranslated would pass over the element once a walk has bound it again.
            element->shown = false;
            m_changed();
        }
    }
}

double ZuBPageTranslater::translatedShare() const
{
    ZuMutexLocker locker(m_mutex);
    int all = 0;
    int shown = 0;
    for (const QList<ElementPtr> &job : qAsConst(m_jobs)) {
        for (const ElementPtr &element : job) {
            ++all;
            if (element->shown)
                ++shown;
        }
    }
    // With no elements the division would be 0 by 0. One shown element out of four gives 0.25.
    return all == 0 ? 1.0 : double(shown) / double(all);
}

QList<ZuBPageTranslater::ElementPtr> ZuBPageTranslater::elements() const
{
    ZuMutexLocker locker(m_mutex);
    // The list holds shared pointers, so the elements remain valid after their job is dropped, but
    // they are the translator's own objects and not copies.
    QList<ElementPtr> all;
    for (const QList<ElementPtr> &job : qAsConst(m_jobs))
        all += job;
    return all;
}

int ZuBPageTranslater::jobCount() const
{
    ZuMutexLocker locker(m_mutex);
    return m_jobs.size();
}

QList<QUuid> ZuBPageTranslater::jobKeys() const
{
    ZuMutexLocker locker(m_mutex);
    return m_jobs.keys();
}

QString ZuBPageTranslater::url() const
{
    ZuMutexLocker locker(m_mutex);
    return m_url;
}
