/*
 * Sets the category's default threshold to info, which leaves debug output off.
 */
#include "CabinetLog.h"

Q_LOGGING_CATEGORY(zuCabinetLog, "zu.cabinet", QtInfoMsg)
