/*
 * A control that adds only its kind name and the factory method the registry needs.
 */
#include "ZuSC_Text.h"

ZuSC_Text::ZuSC_Text()
    : ZuSC_Text(-1)
{
}

ZuSC_Text::ZuSC_Text(int key)
    : ZuASC_Object(key)
{
}

QString ZuSC_Text::getControlKind() const
{
    return QStringLiteral("zusc_text");
}

ZuASC_Object *ZuSC_Text::createNew(int key) const
{
    return new ZuSC_Text(key);
}
