#pragma once
// The network layer's name for the plain event loop of timers and posted
// tasks (fnk::PlainEventLoop), for callers without a window system.

#include "logic/PlainEventLoop.h"

namespace fnk::net {

using CFNKPlainEventLoop = ::fnk::PlainEventLoop;

} // namespace fnk::net
