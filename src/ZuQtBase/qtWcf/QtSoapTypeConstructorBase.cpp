/*
 * Defines the virtual destructor that lets builders be deleted through base pointers.
 */
#include "QtSoapTypeConstructorBase.h"

QtSoapTypeConstructorBase::~QtSoapTypeConstructorBase() = default;
