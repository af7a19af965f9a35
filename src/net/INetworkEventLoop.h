#pragma once
// The event loop the network dialog runs on: the user-interface thread's
// loop (fnk::IEventLoop). The windows supply a Qt implementation;
// CFNKPlainEventLoop serves the tool and the tests.

#include "logic/IEventLoop.h"

namespace fnk::net {

using INetworkEventLoop = ::fnk::IEventLoop;

} // namespace fnk::net
