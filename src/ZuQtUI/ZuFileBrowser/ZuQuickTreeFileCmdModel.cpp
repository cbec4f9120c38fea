/*
 * Constructs the model without passing the QObject argument to the base.
 */
#include "ZuQuickTreeFileCmdModel.h"

ZuQuickTreeFileCmdModel::ZuQuickTreeFileCmdModel(QObject *)
{
}
