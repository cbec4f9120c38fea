/*
 * Turns a transfer kind into its fixed Chinese title.
 */
#include "ZuIFileTransfer.h"

namespace zudeployer {

QString ZuIFileTransfer::s_GetTransferKindTitle(TransferKind kind)
{
    switch (kind) {
    case TransferIce: return QStringLiteral("ICE传输");
    case TransferFtp: return QStringLiteral("FTP传输");
    case TransferHttp: return QStringLiteral("HTTP传输");
    case TransferDisk: return QStringLiteral("本地复制");
    }
    // Reached when a number cast to TransferKind matches no case.
    return QStringLiteral("未知类型");
}

} // namespace zudeployer
