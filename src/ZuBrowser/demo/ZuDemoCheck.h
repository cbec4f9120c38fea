#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>

class ZuBrowser;
class ZuBWebView;

// What the run command checks in a browser started against the demo servers: the tab of the
// demo shop page has loaded and its texts came back from the translation server; the title bar's
// translate button then shows them translated (its tab label too), the page's sheet is in the
// form panel, its commit fills the page's form, and the panel's word and currency tool looks up
// a word and converts an amount through the demo's word and currency services.
class ZuDemoCheck
{
public:
    struct Text
    {
        const char *elementId;
        QString translated;
    };
    // Texts of the demo shop page as the dictionary translates them.
    static QList<Text> translatedTexts();
    // The shop page's title as the dictionary translates it.
    static QString translatedTitle();
    // The label of view's tab (page and strip agree), or what differs.
    static QString tabLabelOf(ZuBrowser &window, ZuBWebView &view);
    static QString sheetTitle();
    // The word the check looks up (source and target language codes) and its translation.
    struct Word
    {
        QString text;
        QString from;
        QString to;
        QString translated;
    };
    static Word wordToLookUp();
    // The amount the check converts (currency codes) and the demo service's result.
    struct Amount
    {
        QString text;
        QString from;
        QString to;
        QString converted;
    };
    static Amount amountToConvert();
    // What the sheet's commit puts into the page's name field (the demo user's name).
    static QString filledName();
    // The path of the demo shop page.
    static QString shopPath();

    // Runs the event loop for ms.
    static void runEventLoop(int ms);

    // Waits up to timeoutMs (running the event loop), then turns the translation on and checks.
    // Empty when everything holds, else what did not.
    static QString run(ZuBrowser &window, int timeoutMs);
    // The word and currency tool of view's form panel: the word looked up and the amount
    // converted as the demo services answer. Empty when both held, else what did not.
    static QString checkTools(ZuBWebView &view, QDeadlineTimer deadline);
};
