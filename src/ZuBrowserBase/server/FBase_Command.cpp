/*
 * Keeps the special members out of line; copying carries no state between handlers.
 */
#include "FBase_Command.h"

FBase_Command::FBase_Command() = default;
FBase_Command::FBase_Command(const FBase_Command &other) = default;
FBase_Command &FBase_Command::operator=(const FBase_Command &other) = default;
FBase_Command::~FBase_Command() = default;
