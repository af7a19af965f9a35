/*
 * Answers questions about the installed edition by reading the edition file again on every call.
 * ReadText loads the file with a size limit, and ValueInText picks one key's value out of that
 * text. The other methods derive the edition kind, calendar period, hosts and full addresses from
 * those values. The primary edition applies only when the AppliKind value is exactly "01"; any
 * other value, and an unreadable file, selects the partner period and partner paths. A host that
 * fails IsHostText is replaced by kDefaultHost. One process-wide object lives behind a
 * function-local pointer that Create, Get, Find and Destroy share.
 */
#include "data/CFNKEdition.h"

#include "AtomicFile.h"
#include "LibraryErrors.h"
#include "data/ProfileText.h"

#include <cctype>
#include <memory>

namespace {

// An edition file is a few short lines; a larger one reads as missing.
constexpr uint64_t kEditionFileMax = 1024 * 1024;
// ValueInText skips any line longer than this while searching, so one huge line is never copied
// into a value.
constexpr size_t kEditionLineMax = 64 * 1024;

// start and end are text that LeadingInt turns into StartDate and EndDate; lowest and highest are
// the inclusive integer bounds that IsMonthInPeriod uses.
struct Period {
    const char* start;
    const char* end;
    int lowest;  // the day before the first day, so yyyymm00 passes
    int highest;
};
// For the primary edition, 20020200 passes because it is at least lowest, while 20020401 fails
// because it is above highest.
constexpr Period kPrimaryPeriod{"20020201", "20020331", 20020200, 20020331};
constexpr Period kPartnerPeriod{"20020401", "20030331", 20020400, 20030331};

// Chooses which host key of the edition file supplies the host part of an address.
enum class HostRole { Maker, Partner, Promo };

// Each role holds one host and path for the primary edition and another pair for the partner
// edition; AddressInText picks the pair through IsPrimaryText.
struct RoleAddress {
    HostRole primaryHost;
    const char* primaryPath;
    HostRole partnerHost;
    const char* partnerPath;
};

// Indexed by EditionRole.
constexpr RoleAddress kAddresses[] = {
    {HostRole::Maker, "/fennock/press/", HostRole::Promo, "/fennock/"},
    {HostRole::Maker, "/fennock/info/", HostRole::Partner, "/cgi-bin/fennock/info/index.cgi"},
    {HostRole::Maker, "/fennock/use/", HostRole::Partner, "/fennock/kestrel/use/"},
    {HostRole::Maker, "/fennock/cbox/index.cgi?", HostRole::Partner, "/cgi-bin/fennock/cbox/index.cgi?"},
    {HostRole::Maker, "/fennock/syst/cgi-bin/new_client.cgi", HostRole::Maker, "/fennock/sys/cgi-bin/new_client.cgi"},
    {HostRole::Maker, "/fennock/syst/cgi-bin/mod_client.cgi", HostRole::Maker, "/fennock/sys/cgi-bin/mod_client.cgi"},
    {HostRole::Maker, "/fennock/syst/cgi-bin/download_daily_data.cgi", HostRole::Maker,
     "/fennock/sys/cgi-bin/download_daily_data.cgi"},
    {HostRole::Maker, "/fennock/syst/cgi-bin/complete_calendar.cgi", HostRole::Maker,
     "/fennock/sys/cgi-bin/complete_calendar.cgi"},
};

// The function-local static is initialised on first use, and the singleton methods at the end of
// the file all share it.
std::unique_ptr<CFNKEdition>& Instance()
{
    static std::unique_ptr<CFNKEdition> instance;
    return instance;
}

bool IsPrimaryText(std::string_view text)
{
    // The comparison is exact and the value is not trimmed, so "1" or "01 " with a trailing blank
    // selects the partner edition.
    return CFNKEdition::ValueInText(text, CFNKEdition::kAppliKindKey) == CFNKEdition::kPrimaryKind;
}

const Period& PeriodOf(bool primary) { return primary ? kPrimaryPeriod : kPartnerPeriod; }

// Only spaces and tabs are stripped; any other whitespace stays in the value and later fails
// IsHostText.
std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string HostInText(std::string_view text, std::string_view key)
{
    // Example: the line "MakerHost= example.org:8080 " yields " example.org:8080 ", which trims to
    // "example.org:8080", passes IsHostText and is returned as is.
    std::string value(TrimBlanks(CFNKEdition::ValueInText(text, key)));
    return CFNKEdition::IsHostText(value) ? value : std::string(CFNKEdition::kDefaultHost);
}

const char* KeyOf(HostRole role)
{
    switch (role) {
    case HostRole::Maker: return CFNKEdition::kMakerHostKey;
    case HostRole::Partner: return CFNKEdition::kPartnerHostKey;
    case HostRole::Promo: return CFNKEdition::kPromoHostKey;
    }
    // Reached only for a value outside the enum; the maker key is used then.
    return CFNKEdition::kMakerHostKey;
}

bool IsPort(std::string_view s)
{
    // Values longer than five digits are rejected before summing, so v cannot overflow an int.
    if (s.empty() || s.size() > 5)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    // "0" and "65536" are rejected, while "08080" sums to 8080 and passes.
    return v >= 1 && v <= 65535;
}

} // namespace

CFNKEdition::CFNKEdition(std::filesystem::path editionFile) : m_path(std::move(editionFile)) {}

CFNKEdition::~CFNKEdition() = default;

std::string CFNKEdition::ReadText() const
{
    // A file over 1 MiB or one that cannot be read gives no bytes, so callers see empty text and
    // therefore the partner edition and default hosts.
    auto bytes = fnk::ReadFileBounded(m_path, kEditionFileMax);
    if (!bytes)
        return {};
    return std::string(bytes->begin(), bytes->end());
}

std::string CFNKEdition::ValueInText(std::string_view text, std::string_view key)
{
    // An empty key would be found in every line, so it returns empty instead.
    if (key.empty())
        return {};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        // When the last line has no newline, end is text.size() and pos moves one past it, which
        // ends the loop.
        pos = end + 1;
        // Dropping a trailing CR makes files with CRLF endings give the same values as files with
        // LF endings.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The key counts as found anywhere in the line, before or after the "=", so the first line
        // that mentions it wins.
        if (line.size() > kEditionLineMax || line.find(key) == std::string_view::npos)
            continue;
        size_t eq = line.find('=');
        // A matching line without "=" returns empty and ends the search; later lines are not
        // tried.
        return eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1));
    }
    return {};
}

bool CFNKEdition::IsHostText(std::string_view host)
{
    if (host.empty() || host.size() > 260)
        return false;
    std::string_view name = host;
    std::string_view port;
    // In the bracketed form only hex digits, colons and dots may appear inside. close < 3 requires
    // at least two characters there, so "[::]" passes and "[:]" fails.
    if (host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos || close < 3)
            return false;
        for (char c : host.substr(1, close - 1))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'))
                return false;
        std::string_view rest = host.substr(close + 1);
        if (rest.empty())
            return true;
        // After "]" only ":port" may follow; "[::1]x" and "[::1]:" both fail.
        return rest.front() == ':' && IsPort(rest.substr(1));
    }
    // The first colon splits name from port. An unbracketed address with a second colon leaves a
    // colon in the port part, which IsPort rejects.
    size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        if (!IsPort(port))
            return false;
    }
    // ":8080" leaves an empty name and fails here.
    if (name.empty())
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::string CFNKEdition::AddressInText(std::string_view text, EditionRole role)
{
    // The role's enum value indexes kAddresses, so the table rows follow the EditionRole order.
    const RoleAddress& a = kAddresses[static_cast<size_t>(role)];
    const bool primary = IsPrimaryText(text);
    const HostRole host = primary ? a.primaryHost : a.partnerHost;
    return "http://" + HostInText(text, KeyOf(host)) + (primary ? a.primaryPath : a.partnerPath);
}

int CFNKEdition::AppliKind() const { return fnk::LeadingInt(ValueInText(ReadText(), kAppliKindKey)); }

bool CFNKEdition::IsPrimary() const { return IsPrimaryText(ReadText()); }

bool CFNKEdition::IsMonthInPeriod(int yyyymmdd) const
{
    // IsPrimary reads the file, so StartDate, EndDate and this method may each see a different
    // edition if the file changes between calls.
    const Period& p = PeriodOf(IsPrimary());
    return yyyymmdd >= p.lowest && yyyymmdd <= p.highest;
}

int CFNKEdition::StartDate() const { return fnk::LeadingInt(PeriodOf(IsPrimary()).start); }

int CFNKEdition::EndDate() const { return fnk::LeadingInt(PeriodOf(IsPrimary()).end); }

std::string CFNKEdition::Address(EditionRole role) const { return AddressInText(ReadText(), role); }

// Like every other query, this follows the file's current AppliKind value.
std::string CFNKEdition::InstallationVersion() const { return IsPrimary() ? "0" : "1"; }

std::string CFNKEdition::Host(std::string_view hostKey) const { return HostInText(ReadText(), hostKey); }

void CFNKEdition::SetPath(std::filesystem::path editionFile) { m_path = std::move(editionFile); }

// An existing object only gets its path changed, so references returned earlier stay valid and see
// the new file.
CFNKEdition& CFNKEdition::Create(const std::filesystem::path& editionFile)
{
    auto& instance = Instance();
    if (instance)
        instance->SetPath(editionFile);
    else
        instance = std::make_unique<CFNKEdition>(editionFile);
    return *instance;
}

CFNKEdition& CFNKEdition::Get()
{
    // Get throws instead of returning null; Find serves callers that can cope with no object.
    if (!Instance())
        throw null_exception();
    return *Instance();
}

CFNKEdition* CFNKEdition::Find() { return Instance().get(); }

// Any reference obtained earlier from Create or Get dangles after this call.
void CFNKEdition::Destroy() { Instance().reset(); }
