#pragma once
// Where the program clock learns its mode in the running program: the
// installed edition (primary or partner period) and the setting "実日付"
// of the section "ユーザ設定" in fennock.ini (1: use the real date). Both
// are read afresh at every question. At start-up, once the edition and the
// settings exist: ProgramClock::Create(&ClockModeSource::Current).

#include "logic/ProgramClock.h"

#include <string>

class ClockModeSource {
public:
    static constexpr const char* kSection = "ユーザ設定";
    static constexpr const char* kRealDateKey = "実日付";

    /// The mode from the process-wide edition and settings; without them,
    /// the partner edition with the mapping on.
    static ProgramClock::Mode Current();
    /// Reads "実日付" from an INI file: true when its leading number is not 0.
    static bool ReadRealDate(const std::string& iniPath);
};
