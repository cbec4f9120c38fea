/*
 * Defines the pure virtual destructor, which derived items' destructors still call.
 */
#include "ZuUiItem.h"

ZuUiItem::~ZuUiItem() = default;
