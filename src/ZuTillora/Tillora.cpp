/*
 * Defaults the special members here, so their code lives in the library.
 */
#include "Tillora.h"

Tillora::Tillora() = default;
Tillora::Tillora(const Tillora &) = default;
Tillora &Tillora::operator=(const Tillora &) = default;
Tillora::~Tillora() = default;
