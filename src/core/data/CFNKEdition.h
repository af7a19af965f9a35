#pragma once
// Which edition is installed, the calendar period it covers and the address
// of each service role. Everything is read from the edition file
// "fennock.const" afresh on every question, so a changed file takes effect
// at once; a missing or unreadable file means the partner edition on the
// local stand-in service.

#include <filesystem>
#include <string>
#include <string_view>

/// The service roles, in the order of their addresses.
enum class EditionRole {
    PressPage,        ///< the "Vantrelle ホームページ" menu
    InformationPage,  ///< the "INFORMATION" menu
    UsePage,          ///< the help menu
    DivorovaruZarPage,///< the DIVOROVARU ZAR page; the caller appends the query
    NewClient,        ///< registration endpoint
    ModifyClient,     ///< questionnaire change endpoint
    DailyDownload,    ///< daily package endpoint
    CompleteCalendar, ///< completion report endpoint
};

class CFNKEdition {
public:
    static constexpr const char* kAppliKindKey = "AppliKind";
    static constexpr const char* kPrimaryKind = "01";
    static constexpr const char* kMakerHostKey = "MakerHost";
    static constexpr const char* kPartnerHostKey = "PartnerHost";
    static constexpr const char* kPromoHostKey = "PromoHost";
    /// The local stand-in service, used for every host the file leaves out.
    static constexpr const char* kDefaultHost = "127.0.0.1:8402";

    explicit CFNKEdition(std::filesystem::path editionFile);
    virtual ~CFNKEdition();

    /// The leading decimal number of the AppliKind value (0 when none).
    virtual int AppliKind() const;
    /// True when the AppliKind value is exactly "01".
    virtual bool IsPrimary() const;
    /// Whether a date yyyymmdd lies in the edition's months; the lower
    /// bound is the day before the first, so yyyymm00 passes.
    virtual bool IsMonthInPeriod(int yyyymmdd) const;
    /// First and last day of the calendar period, yyyymmdd.
    virtual int StartDate() const;
    virtual int EndDate() const;

    virtual std::string PressPage() const { return Address(EditionRole::PressPage); }
    virtual std::string InformationPage() const { return Address(EditionRole::InformationPage); }
    virtual std::string UsePage() const { return Address(EditionRole::UsePage); }
    virtual std::string DivorovaruZarPage() const { return Address(EditionRole::DivorovaruZarPage); }
    virtual std::string NewClientAddress() const { return Address(EditionRole::NewClient); }
    virtual std::string ModifyClientAddress() const { return Address(EditionRole::ModifyClient); }
    virtual std::string DailyDownloadAddress() const { return Address(EditionRole::DailyDownload); }
    virtual std::string CompleteCalendarAddress() const { return Address(EditionRole::CompleteCalendar); }

    /// The whole "http://host/path" address of a role.
    std::string Address(EditionRole role) const;
    /// "0" for the primary edition, "1" for the partner edition (the
    /// installation record's "version").
    std::string InstallationVersion() const;
    /// A host key's value from the file, or kDefaultHost when it is missing
    /// or not a plain host or host:port.
    std::string Host(std::string_view hostKey) const;

    /// Points the object at another edition file.
    void SetPath(std::filesystem::path editionFile);
    const std::filesystem::path& Path() const noexcept { return m_path; }

    /// The value of key in an edition text: everything after the first "="
    /// of the first line containing key anywhere, without the line ending;
    /// empty when no line contains it. Lines over 64 KiB are skipped.
    static std::string ValueInText(std::string_view text, std::string_view key);
    /// The address of a role for an edition text.
    static std::string AddressInText(std::string_view text, EditionRole role);
    /// True for "host" or "host:port" (port 1 to 65535), host made of
    /// letters, digits, ".", "-", "_", or an IPv6 address in brackets.
    static bool IsHostText(std::string_view host);

    /// Creates the process-wide object; later calls only replace its path.
    static CFNKEdition& Create(const std::filesystem::path& editionFile);
    /// The process-wide object; raises null_exception when there is none.
    static CFNKEdition& Get();
    /// The process-wide object or null.
    static CFNKEdition* Find();
    static void Destroy();

private:
    std::string ReadText() const;

    std::filesystem::path m_path;
};
