/*
 * Defines the class's special members out of line, all with default behaviour.
 */
#include "ZuDeployer.h"

ZuDeployer::ZuDeployer() = default;

ZuDeployer::ZuDeployer(const ZuDeployer &) = default;

ZuDeployer::~ZuDeployer() = default;

ZuDeployer &ZuDeployer::operator=(const ZuDeployer &) = default;
