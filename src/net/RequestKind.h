#pragma once
// The four exchanges with the service, one per program address of the edition.

namespace fnk::net {

enum class RequestKind {
    Download,         ///< daily download: a first line, then the package
    NewClient,        ///< registration of a new client: answers its identity
    ModifyClient,     ///< new questionnaire answers of a known client: answer not read
    CompleteCalendar, ///< completion report: answers a one-time code
};

/// A short English name for logs and diagnostics ("download", "new-client", ...).
const char* RequestKindName(RequestKind kind) noexcept;

} // namespace fnk::net
