/*
 * Picks the source of today's character. When the package is missing or stale, it only starts the
 * download. When the record's date is kept in the collection, it shows that day from the diary.
 * Otherwise it reads the character from the downloaded file. Any std::exception on the way ends in
 * Reset.
 */
#include "logic/CFNKTodayController.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKController.h"
#include "logic/DownloadRecord.h"
#include "logic/MessageCodes.h"

#include <exception>

CFNKTodayController::CFNKTodayController() = default;

CFNKTodayController::~CFNKTodayController() = default;

void CFNKTodayController::ShowToday()
{
    try {
        CFNKController& controller = CFNKController::Get();
        if (!controller.IsTodaysPackagePresent()) {
            controller.StartDailyDownload();
            return;
        }
        CFNKCalenderMessanger& messanger = CFNKCalenderMessanger::Get();
        const int packageDate = DownloadRecord::ReadPackageDate(controller.GetPaths().downloadRecord);
        // A record date of 0 or less skips the diary, and dl.fnk is read instead.
        if (packageDate > 0 && CFNKCollection::Instance().HasDate(packageDate)) {
            messanger.ShowDay(packageDate / 10000, packageDate / 100 % 100, packageDate % 100);
            return;
        }
        std::unique_ptr<CFNKCharacter> character =
            CFNKCalenderMessanger::ReadCharacter(controller.GetPaths().downloadFile);
        const int date = CFNKCalenderMessanger::DateOf(*character);
        // The character's own date picks the shown month, e.g. 20020507 shows May 2002.
        messanger.ShowCharacter(date / 10000, date / 100 % 100, std::move(character));
    } catch (const std::exception&) {
        Reset();
    }
}

void CFNKTodayController::Reset()
{
    if (CFNKCalenderMessanger* messanger = CFNKCalenderMessanger::Find())
        messanger->ClearCurrent();
    // Sent even when no exchanger exists, so the windows still clear their character.
    Notify(fnk::msg::kShowCharacter, nullptr);
}
