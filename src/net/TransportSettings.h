#pragma once
// Timeouts of one exchange. The defaults are the program's; tests shorten
// them here instead of changing the constants.

#include "NetConstants.h"

#include <cstdint>

namespace fnk::net {

struct TransportSettings {
    /// Time allowed to reach the server.
    int64_t connectTimeoutMs = kConnectTimeoutMs;
    /// After connecting: time without progress on sending or on a read that
    /// counts as failure. Time the caller spends between reads does not count.
    int64_t stallTimeoutMs = kStallTimeoutMs;
};

} // namespace fnk::net
