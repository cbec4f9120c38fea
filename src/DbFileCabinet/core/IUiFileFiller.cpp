/*
 * Defines the folder contents interface's defaulted constructor and destructor out of line.
 */
#include "IUiFileFiller.h"

IUiFileFiller::IUiFileFiller() = default;
IUiFileFiller::~IUiFileFiller() = default;
