/*
 * Defines the listener's defaulted special members out of line, the virtual destructor among them,
 * so that their code sits in this library.
 */
#include "ServerTranslaterListener.h"

ServerTranslaterListener::ServerTranslaterListener() = default;
ServerTranslaterListener::ServerTranslaterListener(const ServerTranslaterListener &) = default;
ServerTranslaterListener &ServerTranslaterListener::operator=(const ServerTranslaterListener &) = default;
ServerTranslaterListener::~ServerTranslaterListener() = default;
