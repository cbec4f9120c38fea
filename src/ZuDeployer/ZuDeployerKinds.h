#pragma once

// The kind numbers of the deployer's families. They are plain integers in memory and in XML: a
// number outside a family's list names no class (its factory creates nothing, its title is
// "未知类型").
namespace zudeployer {

enum CommandKind : long {
    CommandClose = 0,
    CommandOpen = 1,
    CommandRemove = 2,
    CommandRegister = 3,
    CommandUnRegister = 4,
    CommandText = 5
};

enum TransferKind : long {
    TransferIce = 0,
    TransferFtp = 1,
    TransferHttp = 2,
    TransferDisk = 3
};

enum StartupKind : long {
    StartupUnactive = 0,
    StartupActive = 1
};

enum UpdateKind : long {
    UpdateWait = 0,
    UpdateForce = 1,
    UpdateCould = 2
};

enum ConfigKind : long {
    ConfigLocal = 0,
    ConfigWeb = 1
};

enum FileKind : long {
    FileNormal = 0,
    FileZip = 1,
    FileAdvantage = 2
};

} // namespace zudeployer
