/*
 * Defines the hook's defaulted special members; the decisions themselves are left to subclasses.
 */
#include "IRightCheck.h"

IRightCheck::IRightCheck() = default;
IRightCheck::IRightCheck(const IRightCheck &other) = default;
IRightCheck &IRightCheck::operator=(const IRightCheck &other) = default;
IRightCheck::~IRightCheck() = default;
