#pragma once

#include "zubrowser_global.h"

#include <QString>

class ZuBOSheetItemCmd;

// The page script of one sheet command, and the check every command must pass first (the form
// panel's commit and the options editor use the same check).
//
// A command names its element by TagID, "selector:name": the selector "id" finds the element
// with that id, any other selector the first element with that name; a radio item (Kind 4)
// checks the radio button of that name whose value is the item's value. Every other kind sets
// the element's own property PropertyName to the item's value (IsUseSheetValue) or to
// PropertyValue. Texts are put into the script as string literals only.
class ZUBROWSER_EXPORT ZuBFillScript
{
public:
    enum Check {
        Usable = 0,
        // TagID holds no ":".
        NoSelector,
        // PropertyName is not one identifier of the element's own, or names its markup.
        BadPropertyName
    };

    // One identifier ([A-Za-z_$][A-Za-z0-9_$]*), and not "innerHTML" or "outerHTML".
    static bool isPropertyNameAllowed(const QString &name);
    // Whether the command of an item of that kind can be run; the property name is not used
    // (and not checked) for radio items.
    static Check check(long kind, const ZuBOSheetItemCmd &cmd);
    // What the options editor shows for a refused command; empty for Usable.
    static QString describe(Check check);
    // The script, or an empty text when check refuses the command.
    static QString build(long kind, const ZuBOSheetItemCmd &cmd, const QString &value);
};
