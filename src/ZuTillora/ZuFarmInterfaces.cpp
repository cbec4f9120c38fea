// The out-of-line members of the farm service interfaces.
#include "ZuITilloraClient.h"

namespace tillora {

ZuIDatabase::ZuIDatabase() = default;
ZuIDatabase::ZuIDatabase(const ZuIDatabase &) = default;
ZuIDatabase &ZuIDatabase::operator=(const ZuIDatabase &) = default;
ZuIDatabase::~ZuIDatabase() = default;

ZuIMobile::ZuIMobile() = default;
ZuIMobile::ZuIMobile(const ZuIMobile &) = default;
ZuIMobile &ZuIMobile::operator=(const ZuIMobile &) = default;
ZuIMobile::~ZuIMobile() = default;

ZuICentralControl::ZuICentralControl() = default;
ZuICentralControl::ZuICentralControl(const ZuICentralControl &) = default;
ZuICentralControl &ZuICentralControl::operator=(const ZuICentralControl &) = default;
ZuICentralControl::~ZuICentralControl() = default;

ZuITilloraClient::ZuITilloraClient() = default;
ZuITilloraClient::ZuITilloraClient(const ZuITilloraClient &) = default;
ZuITilloraClient &ZuITilloraClient::operator=(const ZuITilloraClient &) = default;
ZuITilloraClient::~ZuITilloraClient() = default;

} // namespace tillora
