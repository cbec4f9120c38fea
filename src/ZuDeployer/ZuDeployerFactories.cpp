/*
 * Ties the deployer's concrete classes to the keys of their factories, one function for each kind
 * of factory. Each function works only on the factory passed in by reference, so the functions do
 * not depend on one another and can be called in any order. A factory should be given to its
 * function before anyone asks it for one of these keys. A new class needs its header included
 * above and one line in the function of its kind.
 */
#include "ZuDeployerFactories.h"

#include "ZuCommandClose.h"
#include "ZuCommandOpen.h"
#include "ZuCommandRegister.h"
#include "ZuCommandRemove.h"
#include "ZuCommandTextCommand.h"
#include "ZuCommandUnRegister.h"
#include "ZuAdvantageFile.h"
#include "ZuCouldUpdate.h"
#include "ZuDiskFileTransfer.h"
#include "ZuForceUpdate.h"
#include "ZuFtpFileTransfer.h"
#include "ZuHttpFileTransfer.h"
#include "ZuIceFileTransfer.h"
#include "ZuLocalXmlConfig.h"
#include "ZuNormalFile.h"
#include "ZuStartupActive.h"
#include "ZuStartupUnactive.h"
#include "ZuWaitUpdate.h"
#include "ZuWebXmlConfig.h"
#include "ZuZipFile.h"

namespace zudeployer {

void g_RegisterCommands(ZuCommandFactory &factory)
{
    factory.Register<ZuCommandClose>(CommandClose);
    factory.Register<ZuCommandOpen>(CommandOpen);
    factory.Register<ZuCommandRegister>(CommandRegister);
    // The key is CommandText, shorter than the class name suggests, so search for both when
    // tracing this command.
    factory.Register<ZuCommandTextCommand>(CommandText);
    factory.Register<ZuCommandUnRegister>(CommandUnRegister);
    factory.Register<ZuCommandRemove>(CommandRemove);
}

void g_RegisterConfigs(ZuConfigFactory &factory)
{
    factory.Register<ZuLocalXmlConfig>(ConfigLocal);
    factory.Register<ZuWebXmlConfig>(ConfigWeb);
}

void g_RegisterTransfers(ZuTransferFactory &factory)
{
    factory.Register<ZuDiskFileTransfer>(TransferDisk);
    factory.Register<ZuFtpFileTransfer>(TransferFtp);
    factory.Register<ZuHttpFileTransfer>(TransferHttp);
    factory.Register<ZuIceFileTransfer>(TransferIce);
}

void g_RegisterStartups(ZuStartupFactory &factory)
{
    factory.Register<ZuStartupActive>(StartupActive);
    factory.Register<ZuStartupUnactive>(StartupUnactive);
}

void g_RegisterUpdates(ZuUpdateFactory &factory)
{
    factory.Register<ZuWaitUpdate>(UpdateWait);
    factory.Register<ZuCouldUpdate>(UpdateCould);
    factory.Register<ZuForceUpdate>(UpdateForce);
}

// The template argument names the class and the call argument its key; keep the two matched when
// adding or moving a line.
void g_RegisterFiles(ZuFileFactory &factory)
{
    factory.Register<ZuNormalFile>(FileNormal);
    factory.Register<ZuZipFile>(FileZip);
    factory.Register<ZuAdvantageFile>(FileAdvantage);
}

} // namespace zudeployer
