#pragma once
// The controller of the current day: shows today's character when a window
// asks for it, from the diary when the day is kept, from the downloaded
// package otherwise, and starts the daily download when none is there yet.

#include "logic/CFNKSubject.h"

#include <string>

class CFNKTodayController : public CFNKSubject {
public:
    CFNKTodayController();
    ~CFNKTodayController() override;

    /// Shows today's character, or starts the download when it is due.
    /// Any failure resets the calendar to no character (10001 with none)
    /// and starts no download.
    virtual void ShowToday();
    /// Drops the exchanger's current character and sends 10001 with none.
    virtual void Reset();
};
