/*
 * Maps each request kind to its log name; a value outside the enum, as from a cast, gives
 * "unknown".
 */
#include "RequestKind.h"

namespace fnk::net {

const char* RequestKindName(RequestKind kind) noexcept
{
    switch (kind) {
    case RequestKind::Download: return "download";
    case RequestKind::NewClient: return "new-client";
    case RequestKind::ModifyClient: return "modify-client";
    case RequestKind::CompleteCalendar: return "complete-calendar";
    }
    return "unknown";
}

} // namespace fnk::net
