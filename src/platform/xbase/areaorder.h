#pragma once

#include "platform/xbase/keyexpression.h"
#include "platform/xbase/orderindex.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace tandoril::xbase::detail {

// One order of a work area: an index of its table, with the scope that the work area set on it.
struct AreaOrder {
    QString fileKey;
    QString tag;
    std::shared_ptr<OrderIndex> index;
    std::optional<Probe> scopeTop;
    std::optional<Probe> scopeBottom;
    // Positions in the index of the first and past the last key inside the scope, valid for boundsVersion.
    std::uint64_t boundsVersion = UINT64_MAX;
    std::size_t low = 0;
    std::size_t high = 0;
};

} // namespace tandoril::xbase::detail
