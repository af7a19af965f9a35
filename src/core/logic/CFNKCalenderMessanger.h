#pragma once
// The calendar message exchanger: the logic object that runs the calendar.
// It makes a day's character current, shows packages opened from files,
// keeps the current character in the diary, writes the trade file, and
// asks the windows what it needs to know, all through messages (see
// MessageCodes.h). Everything runs on the user-interface thread.
//
// Errors of the library (missing process-wide objects, unreadable files,
// failed writes) are raised to the calling window, which shows the message
// of its action.

#include "logic/CFNKCalendarDisplay.h"
#include "logic/CFNKSubject.h"

#include <memory>
#include <string>

class CFNKCharacter;
class CFNKDiaryController;
class CFNKItem;

class CFNKCalenderMessanger : public CFNKSubject {
public:
    struct Paths {
        std::string freePackage; ///< where a received Free package is kept
        std::string tradeFile;   ///< the trade file written for mailing
    };

    explicit CFNKCalenderMessanger(Paths paths);
    ~CFNKCalenderMessanger() override;

    /// Makes the diary's character of that day current and sets the
    /// calendar's month; then shows it (10001, and 10006 for an unread
    /// message, which is marked read) unless a character must be closed
    /// first (60101). Raises when the diary does not hold the day.
    virtual void ShowDay(int year, int month, int day);
    /// As ShowDay with a given character.
    virtual void ShowCharacter(int year, int month, std::unique_ptr<CFNKCharacter> character);
    /// Sends the current character's message text (10006).
    virtual void ShowMessage();
    /// Sets the current character's message flag (n != 0: still to be shown).
    virtual void SetCharacterValue(int n);
    /// Keeps the current character in the diary, asking for a date for a
    /// Free character (11001 until the answer is empty or a day of the
    /// edition's period; 11002 with the period after each other answer) and
    /// before overwriting a different kept day (11101). Without a current
    /// character it opens the diary instead. A dated character whose date is
    /// no day of the period is not kept (60001); a failure while keeping
    /// sends 60001 and is not raised further. The received Free package is
    /// announced for deletion (12001) only once its day is kept.
    virtual void SaveToDiary();
    /// Shows the month in question in the diary and, when every day the
    /// calendar offers for it is kept, marks it complete and sends 60533
    /// (once per month, ever).
    virtual void OpenDiary();
    /// Dresses the current character in the item (the closet's put-on):
    /// 10008 with the character, then 10005 with the number of
    /// worn items the new one pushed off when that is not 0.
    /// null_exception without a current character or item.
    virtual void SelectItem(CFNKItem* item);
    /// Takes the worn item with the ID off the current character (10008).
    virtual void SetItem(int itemId);
    /// Takes every clothing item off the current character, keeping its
    /// body (10008).
    virtual void ResetItems();
    /// Opens a package or trade file: a character is made current and shown
    /// (10001, then 10006 when its message is unread, which marks it read);
    /// an item set goes to the closet catalogue. Opening again the file of
    /// the current character whose message was read sends only 10001.
    virtual void OpenCharacterFile(const std::string& path);
    /// Writes the current character as the trade file (10302 afterwards).
    /// A failed write raises 'IO00' and leaves an older trade file intact.
    virtual void WriteTradeFile();
    /// Takes in a downloaded or received package: a Free package is kept
    /// and offered (12001 when announce, then 10402 or 10401); an item set
    /// is added to the closet (12001 when announce). Any other file raises
    /// and is left where it is; an empty path is the caller's error
    /// (internal error 'IO08').
    virtual void LoadPackageFile(const std::string& path, bool announce);
    /// Opens the kept Free package.
    virtual void OpenFreePackage();
    /// Asks whether to show a Free package now (10402 when a character must
    /// be closed first, else 10401) and on yes takes it in.
    virtual void OfferFreePackage(const std::string& path, bool announce = false);
    /// Keeps the current character in the diary (10201), sets the calendar's
    /// month from its date and runs OpenDiary.
    virtual void StoreCharacter();
    /// Closes the calendar page, asking first when the character is not
    /// kept (11102): the display state goes back to 0, the current
    /// character is dropped and 90011 tells the calendar window to hide.
    /// False, with nothing changed, when the user wants to keep it open.
    virtual bool Close();
    /// Sets the application's current month from a month number (0 is
    /// April 2001, see CalendarMath.h). Sends nothing.
    virtual void ShowMonth(int monthNumber);
    /// True when a Free package is kept (the windows may empty the path
    /// through 10311 when no file is there).
    virtual bool HasFreePackage();
    /// True when the current character is kept as it is, or the user agrees
    /// to close without keeping it (11102).
    virtual bool ConfirmCloseUnsaved();
    /// True when the diary holds no different character for the current
    /// character's day, or the user agrees to overwrite it (11101).
    virtual bool ConfirmOverwrite();

    /// Keeps a downloaded day's character in the diary without opening the
    /// diary window; the month's completion is checked all the same.
    void KeepCurrentCharacter();
    /// Whether the last dressing change of the current character can be undone.
    bool CanUndoDressing() const;
    /// Undoes the last dressing change (10008).
    void UndoDressing();
    /// Drops the current character (the calendar shows nothing).
    void ClearCurrent();

    /// The current character, or null.
    CFNKCharacter* Current() const { return m_current.get(); }
    /// The calendar display state and the application's current month;
    /// the calendar window keeps the state (see CFNKCalendarDisplay.h).
    CFNKCalendarDisplay& Display() { return m_display; }
    const Paths& GetPaths() const { return m_paths; }
    /// The diary controller that OpenDiary shows months with (not owned).
    void SetDiaryController(CFNKDiaryController* controller) { m_diaryController = controller; }

    /// Reads a package or trade file into a new character (ID, outfit of
    /// the package's items, message and flag).
    static std::unique_ptr<CFNKCharacter> ReadCharacter(const std::string& path);
    /// Whether a day may be kept: a real date inside the edition's period.
    static bool IsKeepableDate(int date);
    /// True for a character made from a Free package (outfit type 1).
    static bool IsFree(const CFNKCharacter& character);
    /// The date a character's ID names (yyyymmdd), 0 when none.
    static int DateOf(const CFNKCharacter& character);

    /// The process-wide exchanger: Create replaces an earlier one, Get
    /// raises null_exception when none exists.
    static CFNKCalenderMessanger& Create(Paths paths);
    static CFNKCalenderMessanger& Get();
    static CFNKCalenderMessanger* Find();
    static void Destroy();

private:
    void MakeCurrentAndShow(int year, int month, std::unique_ptr<CFNKCharacter> character,
                            CFNKCharacter* diaryCopy);
    void ShowUnreadMessage(CFNKCharacter* alsoMark);
    /// Asks the windows to show the calendar while a character is current
    /// and this exchanger still lives (life is its LifeToken).
    void RaiseCalendar(const std::weak_ptr<const void>& life);
    void CheckMonthComplete(int year, int month);
    /// Keeps the current character and sets the calendar's month from it.
    void StoreOnly();
    void TakeInFreePackage(const std::string& path, bool announce, bool alreadyAgreed);
    CFNKCharacter& RequireCurrent() const;
    /// The diary's character of the current character's day, null when the
    /// diary holds none or it cannot be read.
    CFNKCharacter* KeptDayOfCurrent() const;

    Paths m_paths;
    CFNKCalendarDisplay m_display;
    std::unique_ptr<CFNKCharacter> m_current;
    std::string m_currentSource; ///< the file the current character was opened from
    CFNKDiaryController* m_diaryController = nullptr;
};
