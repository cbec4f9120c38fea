/*
 * Collects text replacements as script jobs and carries them out in one script call per document.
 * Adding an element turns its position into a path of child indexes and its pieces into script
 * literals, stored with the document it belongs to. Running hands each document's jobs to the
 * page's engine, which walks the paths again from the document element. Paths are fixed when an
 * element is added, so elements must not be inserted, moved or removed between adding and running.
 */
#include "ZuBPieceReplacer.h"
#include "ZuBPageTranslater.h"

#include "ZuJsString.h"

#include <algorithm>

namespace {

// The script run on a document element: jobs are [path, search, replacement], path the element
// indexes from the document element down. Every element is found before any text changes, as a
// change empties the engine's caches of the children lists.
const char ReplaceScript[] =
    "(function (root, jobs) {"
    " var elements = [];"
    " for (var j = 0; j < jobs.length; ++j) {"
    "  var element = root, path = jobs[j][0];"
    "  for (var p = 0; element && p < path.length; ++p)"
    "   element = element.children ? element.children[path[p]] : null;"
    "  elements.push(element);"
    " }"
    " for (var j = 0; j < jobs.length; ++j) {"
    "  var element = elements[j], search = jobs[j][1], replacement = jobs[j][2];"
    "  if (!element) continue;"
    "  var gaps = [[]];"
    "  for (var node = element.firstChild; node; node = node.nextSibling) {"
    "   if (node.nodeType === 1) gaps.push([]);"
    "   else if (node.nodeType === 3) gaps[gaps.length - 1].push(node);"
    "  }"
    "  for (var i = 0; i < search.length && i < gaps.length; ++i) {"
    "   if (search[i].length === 0) continue;"
    "   for (var k = 0; k < gaps[i].length; ++k) {"
    "    var data = gaps[i][k].data, at = data.indexOf(search[i]);"
    "    if (at < 0) continue;"
    "    gaps[i][k].data = data.substring(0, at) + replacement[i] + data.substring(at + search[i].length);"
    "    break;"
    "   }"
    "  }"
    " }"
    "})(this, [%1])";

} // namespace

// Climbs from the element to the root, then goes down again and notes the position at each level.
// For a third paragraph directly in the body, with the head first under the root, the path is 1,2.
// The root itself gives an empty path, and the script then stays on its starting element.
bool ZuBPieceReplacer::Document::pathTo(const QWebElement &element, QStringList *path)
{
    // The element and its ancestors below the document element, from the top down.
    QVector<QWebElement> chain;
    for (QWebElement up = element; up != root; up = up.parent()) {
        // The climb passed the top without meeting root, so no path from root can lead here.
        if (up.isNull())
            return false;
        chain.prepend(up);
    }
    path->clear();
    QWebElement parent = root;
    for (int depth = 0; depth < chain.size(); ++depth) {
        // The lists kept from the previous element serve again as long as the parents agree. At
        // the first differing parent that level and all deeper ones are dropped, since they
        // describe another branch.
        if (depth >= levels.size() || levels.at(depth).parent != parent) {
            levels.resize(depth);
            Level level;
            level.parent = parent;
            for (QWebElement child = parent.firstChild(); !child.isNull(); child = child.nextSibling())
                level.children.append(child);
            levels.append(level);
        }
        Level &level = levels[depth];
        // Elements come mostly in document order: look from the last position on first.
        const QWebElement &wanted = chain.at(depth);
        const int count = level.children.size();
        int index = -1;
        for (int step = 0; step < count && index < 0; ++step) {
            // The search wraps around: with 5 children and next at 3 it tries 3, 4, 0, 1, 2, so an
            // element earlier than the last one is still found.
            const int at = (level.next + step) % count;
            if (level.children.at(at) == wanted)
                index = at;
        }
        if (index < 0)
            return false;
        level.next = index;
        path->append(QString::number(index));
        parent = wanted;
    }
    return true;
}

namespace {

// Turns the references into characters before quoting, so "&lt;" is looked for as "<" in the node
// data. The literal escaping comes last, as it has to protect the characters that really reach the
// script.
QString scriptList(const QStringList &pieces, int count)
{
    QStringList literals;
    for (int i = 0; i < count; ++i)
        literals.append(QLatin1Char('"') + zuqtbase::jsStringLiteral(ZuBPageTranslater::plainTextOf(pieces.at(i)))
                        + QLatin1Char('"'));
    return QLatin1Char('[') + literals.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

void ZuBPieceReplacer::add(const QWebElement &element, const QStringList &search, const QStringList &replacement)
{
    const QWebElement root = element.document();
    if (root.isNull())
        return;
    auto document = std::find_if(m_documents.begin(), m_documents.end(),
                                 [&](const Document &known) { return known.root == root; });
    if (document == m_documents.end()) {
        document = m_documents.insert(m_documents.end(), Document());
        document->root = root;
    }
    QStringList path;
    if (!document->pathTo(element, &path))
        return;
    // Both lists are cut to the same length because the script reads replacement[i] for each
    // search[i] without checking that it exists.
    const int count = std::min(search.size(), replacement.size());
    document->jobs.append(QLatin1String("[[") + path.join(QLatin1Char(',')) + QLatin1String("],")
                          + scriptList(search, count) + QLatin1Char(',') + scriptList(replacement, count)
                          + QLatin1Char(']'));
}

void ZuBPieceReplacer::run()
{
    // The jobs are taken out before any script runs, so something added meanwhile waits for the
    // next run and is not lost or run twice.
    const QList<Document> documents = std::move(m_documents);
    m_documents.clear();
    // The list is const and evaluateJavaScript is not, hence the copy, which refers to the same
    // page element.
    for (const Document &document : documents)
        QWebElement(document.root).evaluateJavaScript(QString::fromLatin1(ReplaceScript).arg(document.jobs.join(QLatin1Char(','))));
}
