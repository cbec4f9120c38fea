#pragma once

#include <QList>
#include <QPair>
#include <QSharedPointer>

namespace tillora {

// A page of records with the count of the whole query (not of the page).
template <typename Record>
using ZuListPair = QPair<int, QList<QSharedPointer<Record>>>;

} // namespace tillora
