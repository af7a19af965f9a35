#include "logic/ProgramClock.h"

#include "LibraryErrors.h"
#include "logic/CalendarMath.h"

#include <ctime>
#include <mutex>

namespace {

std::mutex g_clockMutex;
std::unique_ptr<ProgramClock> g_clock;

// Day of the year in a common year (1 January = 1), used to measure the
// distance round the year for the primary edition's nearest day.
int CommonDayOfYear(int month, int day)
{
    int n = day;
    for (int m = 1; m < month; ++m)
        n += fnk::DaysOffered(m);
    return n;
}

ProgramDate ClampDay(int year, int month, int day)
{
    const int last = fnk::DaysInMonth(year, month);
    return {year, month, day > last ? last : (day < 1 ? 1 : day)};
}

} // namespace

ProgramClock::ProgramClock(ModeSource mode, RealDateSource realDate)
    : m_mode(std::move(mode)), m_realDate(std::move(realDate))
{
    if (!m_realDate)
        m_realDate = &ProgramClock::LocalDate;
}

ProgramClock::~ProgramClock() = default;

ProgramDate ProgramClock::RealToday() const
{
    return m_realDate();
}

ProgramDate ProgramClock::Today() const
{
    const Mode mode = m_mode ? m_mode() : Mode{};
    const ProgramDate real = RealToday();
    if (mode.realDate)
        return real;
    return MapIntoPeriod(real, mode.primaryEdition);
}

int ProgramClock::TodayNumber() const
{
    return Today().Number();
}

ProgramDate ProgramClock::MapIntoPeriod(const ProgramDate& real, bool primaryEdition)
{
    const int month = real.month < 1 ? 1 : (real.month > 12 ? 12 : real.month);
    if (!primaryEdition)
        return ClampDay(month >= 4 ? 2002 : 2003, month, real.day);

    if (month == 2 || month == 3)
        return ClampDay(2002, month, real.day);
    // Outside February and March: whichever end of the period lies closer
    // on the round of the year. The two distances add up to 307 days, so
    // there is never a tie.
    const int day = CommonDayOfYear(month, ClampDay(2001, month, real.day).day);
    const int first = CommonDayOfYear(2, 1);
    const int last = CommonDayOfYear(3, 31);
    const int toFirst = (first - day + 365) % 365;
    const int fromLast = (day - last + 365) % 365;
    return toFirst < fromLast ? ProgramDate{2002, 2, 1} : ProgramDate{2002, 3, 31};
}

ProgramDate ProgramClock::LocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void ProgramClock::Create(ModeSource mode, RealDateSource realDate)
{
    auto clock = std::make_unique<ProgramClock>(std::move(mode), std::move(realDate));
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

ProgramClock& ProgramClock::Get()
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (!g_clock)
        throw null_exception();
    return *g_clock;
}

ProgramClock* ProgramClock::Find()
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return g_clock.get();
}

ProgramDate ProgramClock::CurrentToday()
{
    // The clock is asked outside the lock: its sources read files.
    if (ProgramClock* clock = Find())
        return clock->Today();
    return LocalDate();
}

void ProgramClock::Destroy()
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock.reset();
}
