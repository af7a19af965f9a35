/*
 * Turns command-line arguments into a ServiceConfig, starting from its defaults and overwriting
 * one field per option, and checks date numbers.
 */
#include "ServiceConfig.h"

#include <charconv>

namespace service {

namespace {

bool ParseInt(const std::string& text, int& out)
{
    // At most nine characters, so any accepted value fits in an int. from_chars accepts a leading
    // minus, and trailing characters are refused.
    if (text.empty() || text.size() > 9)
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool IsDateNumber(int d)
{
    // For example, 20240315 splits into year 2024, month 3 and day 15; the day is only checked to
    // lie between 1 and 31.
    int year = d / 10000, month = d / 100 % 100, day = d % 100;
    return year >= 1900 && year <= 2999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::optional<ServiceConfig> ParseServiceArgs(const std::vector<std::string>& args, std::string& error)
{
    ServiceConfig config;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options come in pairs, so a last argument without a value fails, even if it is not a
        // known option.
        if (i + 1 >= args.size()) {
            error = "missing value after " + a;
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--listen") {
            // The split is at the last colon, so earlier colons stay in the host; an empty host
            // and ports outside 0 to 65535 are refused.
            auto colon = v.rfind(':');
            int port = 0;
            if (colon == std::string::npos || colon == 0 || !ParseInt(v.substr(colon + 1), port) || port < 0 ||
                port > 65535) {
                error = "--listen wants HOST:PORT, got \"" + v + "\"";
                return std::nullopt;
            }
            config.host = v.substr(0, colon);
            config.port = port;
        } else if (a == "--content") {
            config.contentDir = v;
        } else if (a == "--db") {
            config.dbPath = v;
        } else if (a == "--today") {
            int d = 0;
            if (v.size() != 8 || !ParseInt(v, d) || !IsDateNumber(d)) {
                error = "--today wants YYYYMMDD, got \"" + v + "\"";
                return std::nullopt;
            }
            config.today = d;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    return config;
}

} // namespace service
