#pragma once

#include "ZuDeployerKinds.h"
#include "ZuFactory.h"
#include "zudeployer_global.h"

namespace zudeployer {

class ZuICommand;
class ZuIConfig;
class ZuIFile;
class ZuIFileTransfer;
class ZuIStartup;
class ZuIUpdate;

using ZuCommandFactory = ZuFactory<CommandKind, ZuICommand>;
using ZuConfigFactory = ZuFactory<ConfigKind, ZuIConfig>;
using ZuTransferFactory = ZuFactory<TransferKind, ZuIFileTransfer>;
using ZuStartupFactory = ZuFactory<StartupKind, ZuIStartup>;
using ZuUpdateFactory = ZuFactory<UpdateKind, ZuIUpdate>;
using ZuFileFactory = ZuFactory<FileKind, ZuIFile>;

// Registration functions: each registers one creator per kind of its family into factory, for
// ZuSingletonFactory::Instance (one process-wide factory per family) or a factory of the caller's.
ZUDEPLOYER_EXPORT void g_RegisterCommands(ZuCommandFactory &factory);
ZUDEPLOYER_EXPORT void g_RegisterConfigs(ZuConfigFactory &factory);
ZUDEPLOYER_EXPORT void g_RegisterTransfers(ZuTransferFactory &factory);
ZUDEPLOYER_EXPORT void g_RegisterStartups(ZuStartupFactory &factory);
ZUDEPLOYER_EXPORT void g_RegisterUpdates(ZuUpdateFactory &factory);
ZUDEPLOYER_EXPORT void g_RegisterFiles(ZuFileFactory &factory);

} // namespace zudeployer
