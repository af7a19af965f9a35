#pragma once
// The program date. The program was made for an edition's period in 2002
// and 2003, and every "today" of the logic and the windows (the icon label,
// the month labels, past days in the diary, the download record, what may
// be kept) assumes that the date lies in that period. The clock maps the
// real local date onto the same month and day inside the period:
//   partner edition: April to December onto 2002, January to March onto 2003;
//   primary edition: February and March onto 2002; any other day onto the
//   nearest day of the period (1 February or 31 March, counted round the
//   year);
// a day the target month lacks (29 February) becomes its last day. With
// the real-date mode on (setting "実日付" = 1) the real date is used as it is.
//
// One clock serves the whole program: the logic takes today from it for
// the download record and the calendar's first month, and the windows take
// it from ProgramClock::CurrentToday() wherever they mean today: the icon's
// date label, the calendar's label when no package is on show and the
// month of a Free Fennock, the month a window opens on, and the past days
// of the diary grid (days before today).

#include <functional>
#include <memory>

struct ProgramDate {
    int year = 0;
    int month = 0;
    int day = 0;

    /// year x 10000 + month x 100 + day.
    int Number() const { return year * 10000 + month * 100 + day; }
    bool operator==(const ProgramDate&) const = default;
};

class ProgramClock {
public:
    /// What decides the mapping; asked at every reading, so a changed
    /// edition file or setting takes effect at once.
    struct Mode {
        bool primaryEdition = false; ///< the primary edition's period, else the partner's
        bool realDate = false;       ///< no mapping at all
    };
    using ModeSource = std::function<Mode()>;
    using RealDateSource = std::function<ProgramDate()>;

    /// realDate defaults to the local calendar date of the system clock.
    explicit ProgramClock(ModeSource mode, RealDateSource realDate = {});
    ~ProgramClock();

    /// The program's today.
    ProgramDate Today() const;
    /// Today as yyyymmdd.
    int TodayNumber() const;
    /// The real local date, unmapped.
    ProgramDate RealToday() const;

    /// Maps a real date into an edition's period (see above).
    static ProgramDate MapIntoPeriod(const ProgramDate& real, bool primaryEdition);
    /// The local calendar date from the system clock.
    static ProgramDate LocalDate();

    /// The process-wide clock: made once at start-up, replaced by a later
    /// Create, reached through Get, which raises null_exception when none
    /// exists.
    static void Create(ModeSource mode, RealDateSource realDate = {});
    static ProgramClock& Get();
    /// The process-wide clock or null.
    static ProgramClock* Find();
    /// Today from the process-wide clock; the local date when no clock
    /// exists yet.
    static ProgramDate CurrentToday();
    static void Destroy();

private:
    ModeSource m_mode;
    RealDateSource m_realDate;
};
