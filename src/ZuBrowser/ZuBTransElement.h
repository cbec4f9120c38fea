#pragma once

#include <QString>
#include <QStringList>
#include <QWebElement>

// One text-bearing element of a page and its translation (ZuBPageTranslater).
struct ZuBTransElement
{
    // True while the page element shows the translated pieces.
    bool shown = false;
    // The page element; a later walk that finds the same text again binds the element it found.
    QWebElement element;
    // The local names of the element's ancestors and its own, from the root element down, joined.
    QString path;
    // The element's inner markup with each child element masked, trimmed.
    QString text;
    // text split at the mask.
    QStringList pieces;
    // The service's answer for text, as the page's markup writes it (shown as text, never as markup).
    QString translatedText;
    // translatedText split at the mask.
    QStringList translatedPieces;
};
