/*
 * Constructs the model; the argument goes unused, so no parent is set.
 */
#include "ZuQuickTreeFileModel.h"

ZuQuickTreeFileModel::ZuQuickTreeFileModel(QObject *)
{
}
