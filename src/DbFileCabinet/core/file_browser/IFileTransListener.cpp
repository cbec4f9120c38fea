/*
 * Keeps the constructor and virtual destructor out of line, in the exporting library.
 */
#include "IFileTransListener.h"

namespace file_browser {

IFileTransListener::IFileTransListener() = default;
IFileTransListener::~IFileTransListener() = default;

} // namespace file_browser
