/*
 * Defines the special members as defaulted, out of line, in the library.
 */
#include "DbFileCabinet.h"

DbFileCabinet::DbFileCabinet() = default;
DbFileCabinet::DbFileCabinet(const DbFileCabinet &) = default;
DbFileCabinet::~DbFileCabinet() = default;
DbFileCabinet &DbFileCabinet::operator=(const DbFileCabinet &) = default;
