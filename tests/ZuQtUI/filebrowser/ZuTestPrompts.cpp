/*
 * Counts each request for a file and returns the preset choice.
 */
#include "ZuTestPrompts.h"

namespace zutest {

QString ZuTestPrompts::ChooseFile()
{
    ++chosenCount;
    return chosen;
}

} // namespace zutest
