#pragma once
// Data carried by some messages (see MessageCodes.h).

class CFNKCharacter;

namespace fnk {

/// Data of 11002: the first and the last date (yyyymmdd) a day may be kept on.
struct SavePeriod {
    int first = 0;
    int last = 0;
};

/// Data of 10007: a kept day of the month shown in the diary.
struct DiaryDay {
    CFNKCharacter* character = nullptr; ///< the kept character (owned by the diary)
    int date = 0;                       ///< yyyymmdd
    int cellIndex = 0;                  ///< column + 7 x row in the day grid
};

} // namespace fnk
