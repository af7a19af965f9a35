#pragma once
// Access to environment variables through a function object, so that code
// deriving folders from the environment can be driven by a table in tests.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fnk {

/// Looks one variable up; nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The process environment (std::getenv).
EnvLookup SystemEnvironment();

} // namespace fnk
