/*
 * Wraps std::getenv in an EnvLookup: an unset variable gives nothing, and one set to an empty
 * value gives an empty string.
 */
#include "data/Environment.h"

#include <cstdlib>

namespace fnk {

EnvLookup SystemEnvironment()
{
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    };
}

} // namespace fnk
