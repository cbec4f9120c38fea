/*
 * Defines the interface's special members out of line, all with default behaviour.
 */
#include "IDataBase.h"

namespace file_browser {

IDataBase::IDataBase() = default;
IDataBase::IDataBase(const IDataBase &other) = default;
IDataBase &IDataBase::operator=(const IDataBase &other) = default;
IDataBase::~IDataBase() = default;

} // namespace file_browser
