#pragma once

#include "zubrowser_global.h"
#include "ZuBTransElement.h"

#include "ZuMutex.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSharedPointer>
#include <QUuid>
#include <QVector>

#include <functional>

class QWebElement;

// The page translator of one web view. A walk finds the page's text-bearing elements (the text
// tags below), masks the markup of each one's child elements ("#&!*!&#") and keeps one
// translation element per text; the texts a walk finds new are sent as one job, keyed by a new
// QUuid, to the translation client with the asking view's identity. The answer is stored, and
// the page is switched between its untranslated and translated texts on request.
//
// The service is sent plain text: the references the page's markup writes for text ("&amp;",
// "&lt;", "&gt;", "&nbsp;") go out as the characters they stand for, and its answers are plain
// text. An answer is kept as the page's markup would write it (escapeAsText), so that a walk
// over a page that shows it finds it again. Switching replaces each piece only in the element's
// own text nodes between the same two children, through the nodes' data (ZuBPieceReplacer): a
// piece never lands in a child or in an attribute, translations are shown as text, never as
// markup, and the page's elements (form fields with what was typed into them, nested translated
// elements) stay as they are. The page's script engine does the replacing, which the browser's
// pages always have on. An element whose own text still holds markup (a comment, a child the
// mask missed) is never switched.
//
// All operations hold the translator's re-entrant lock, also while the change notification
// runs (a receiver may ask translatedShare from the same thread).
class ZUBROWSER_EXPORT ZuBPageTranslater
{
public:
    using ElementPtr = QSharedPointer<ZuBTransElement>;
    // Sends one job's texts; by default to the translation client (ClientTranslater::instance).
    using Sender = std::function<void(const QUuid &transID, long viewId, const QStringList &texts)>;

    static const QString Mask;

    // changed is mandatory: called whenever the share of shown elements may have changed.
    explicit ZuBPageTranslater(std::function<void()> changed, Sender sender = Sender());
    ~ZuBPageTranslater();
    ZuBPageTranslater(const ZuBPageTranslater &) = delete;
    ZuBPageTranslater &operator=(const ZuBPageTranslater &) = delete;

    // Walks the page under root (root itself is never a candidate). A new url drops every job
    // first. Texts already known rebind their translation element to the element found; with
    // collect, new texts become a new job that is sent at once. Returns the new job's key (under
    // which nothing is stored when nothing new was found).
    QUuid translatePage(long viewId, const QWebElement &root, const QString &url, bool collect);
    // Stores the answer of job transID (ignored when the job is no longer held); answers beyond
    // the job's elements, or missing ones, are left out.
    void setTranslations(const QUuid &transID, const QStringList &sentences);
    void showTranslated();
    void showUntranslated();
    // Marks every element as not shown, without touching the page (a new load began).
    void clearShown();
    // Share of translation elements that show their translation; 1.0 when there are none.
    double translatedShare() const;

    // Every translation element, jobs in key order, each job in document order.
    QList<ElementPtr> elements() const;
    int jobCount() const;
    // The keys of the stored jobs, ascending.
    QList<QUuid> jobKeys() const;
    QString url() const;

    // The parts of the walk, offered for tests.
    static bool isTextTag(const QString &localName);
    static QString maskedInnerXml(const QWebElement &element);
    // Replaces the text from the first "<!-" to the ">" closing the last "-->" by one space.
    static QString removeComment(const QString &text);
    // Whether masked markup holds text beyond white space, "|" and masks.
    static bool carriesText(const QString &masked);
    static QString pathOf(const QWebElement &element);
    // A translated text as the page's markup writes text: "&", "<", ">" and the no-break space
    // as references; masks are kept.
    static QString escapeAsText(const QString &translated);
    // What masked markup says as text: "&amp;", "&lt;", "&gt;" and "&nbsp;" replaced by their
    // characters (the only references the markup of text holds); masks are kept.
    static QString plainTextOf(const QString &masked);

private:
    using Key = QPair<QString, QString>;

    void walk(QList<ElementPtr> &list, const QWebElement &parent, const QString &parentPath, bool collect);
    ZuBTransElement *lookup(const QString &path, const QString &text);
    void rebuildIndex();
    QMap<QUuid, QList<ElementPtr>> m_jobs;
    QString m_url;
    mutable ZuMutex m_mutex;
    std::function<void()> m_changed;
    Sender m_sender;

    // Lookup index over the stored jobs: first element in job order per (path, text) and per
    // (path, translated text), as positions in m_ordered.
    bool m_indexDirty = true;
    QVector<ElementPtr> m_ordered;
    QHash<Key, int> m_byText;
    QHash<Key, int> m_byTranslation;
};
