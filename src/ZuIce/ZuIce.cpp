/*
 * Defines the class's defaulted special members, so they are compiled into this library.
 */
#include "ZuIce.h"

ZuIce::ZuIce() = default;
ZuIce::ZuIce(const ZuIce &) = default;
ZuIce &ZuIce::operator=(const ZuIce &) = default;
ZuIce::~ZuIce() = default;
