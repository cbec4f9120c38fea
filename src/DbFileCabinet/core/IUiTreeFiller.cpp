/*
 * Defines the folder tree interface's defaulted constructor and destructor out of line.
 */
#include "IUiTreeFiller.h"

IUiTreeFiller::IUiTreeFiller() = default;
IUiTreeFiller::~IUiTreeFiller() = default;
