#pragma once

#include "zubrowser_global.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWebElement>

// Replaces text pieces in the own text of page elements, through the text nodes' data: piece i
// of an element is the text between its child elements i - 1 and i, and it is looked for (first
// occurrence, case-sensitive) and replaced only in the text nodes there. Neither a child's
// markup nor an attribute can be reached, and what is put in is text, never markup.
//
// The page's script engine does the replacing, once per document for all elements added: each
// element is found again by its position among its parent's element children, from the document
// element down. An element that no longer is in a document with a frame changes nothing.
class ZUBROWSER_EXPORT ZuBPieceReplacer
{
public:
    // search and replacement are the pieces as the page's markup writes text (the references
    // "&amp;", "&lt;", "&gt;" and "&nbsp;" stand for their characters); an empty search piece
    // is skipped, and so are pieces beyond the shorter list.
    void add(const QWebElement &element, const QStringList &search, const QStringList &replacement);
    // Replaces what was added, and forgets it.
    void run();

private:
    // The element children of one parent, and where the last one looked for was.
    struct Level
    {
        QWebElement parent;
        QVector<QWebElement> children;
        int next = 0;
    };
    struct Document
    {
        // The element's indexes among its ancestors' element children, from the document
        // element down; false when it is not below it.
        bool pathTo(const QWebElement &element, QStringList *path);

        QWebElement root;
        // One "[path, search, replacement]" script value per element.
        QStringList jobs;
        // The children lists of the last element's ancestors, top down.
        QVector<Level> levels;
    };

    QList<Document> m_documents;
};
