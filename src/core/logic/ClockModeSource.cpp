/*
 * Builds the clock's mode from whichever of the edition and the settings exist; a missing one
 * leaves that part of Mode at its default.
 */
#include "logic/ClockModeSource.h"

#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "data/ProfileFile.h"

ProgramClock::Mode ClockModeSource::Current()
{
    ProgramClock::Mode mode;
    if (const CFNKEdition* edition = CFNKEdition::Find())
        mode.primaryEdition = edition->IsPrimary();
    if (const CFNKSettings* settings = CFNKSettings::Find())
        mode.realDate = ReadRealDate(settings->Path().string());
    return mode;
}

bool ClockModeSource::ReadRealDate(const std::string& iniPath)
{
    // The fallback "0" makes a missing key read as off.
    return fnk::ProfileFile(iniPath).ReadInt(kSection, kRealDateKey, "0") != 0;
}
