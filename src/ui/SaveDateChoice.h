#pragma once
// The lists of the save-date dialog and the date they choose. The primary
// edition picks from February and March 2002, the partner edition from
// April 2002 to March 2003; the day list holds "01" to "31".

#include <QStringList>

namespace fnk::ui {

class SaveDateChoice {
public:
    /// The month entries of the edition's list ("2002 FEB", ...).
    static QStringList MonthEntries(bool primaryEdition);
    /// "01" to "31".
    static QStringList DayEntries();

    struct Selection {
        int month = 0; ///< index in the month list
        int day = 0;   ///< index in the day list
        bool operator==(const Selection&) const = default;
    };
    /// Where the lists start: on a remembered target date (yyyymmdd) whose
    /// month the edition's list holds, else on their first entries.
    static Selection InitialSelection(bool primaryEdition, int targetDate);
    /// The date (yyyymmdd) the selections name; 0 for an index outside the
    /// lists.
    static int DateOf(bool primaryEdition, const Selection& selection);
    /// Whether the dialog may return the date: its month lies in the 24
    /// months from April 2001 to March 2003 and the day exists in it.
    static bool IsAcceptable(int date);
};

} // namespace fnk::ui
