#pragma once
// The per-user settings in "fennock.ini": questionnaire answers, the chosen
// icon, window positions, the front-display and sound switches and the
// once-only player check. Nothing is cached: every read goes to the file
// and every write replaces it at once.

#include "data/ProfileFile.h"

#include <filesystem>
#include <functional>
#include <memory>

/// Width and height of the desktop work area.
struct WorkArea {
    int width = 0;
    int height = 0;
};

/// The four windows whose top-left corner is kept.
enum class SettingsWindow { Icon, Calendar, Diary, Closet };

class CFNKSettings {
public:
    /// Work area assumed until the windows supply theirs.
    static constexpr WorkArea kDefaultWorkArea{1024, 768};

    explicit CFNKSettings(std::filesystem::path iniPath);
    virtual ~CFNKSettings();

    // Questionnaire answers, user number and icon id. Reads return true.
    virtual bool ReadEnvironment(int& value) const;
    virtual bool WriteEnvironment(int value);
    virtual bool ReadMagazine(int& value) const;
    virtual bool WriteMagazine(int value);
    virtual bool ReadAddress(int& value) const;
    virtual bool WriteAddress(int value);
    virtual bool ReadOccupation(int& value) const;
    virtual bool WriteOccupation(int value);
    virtual bool ReadSex(int& value) const;
    virtual bool WriteSex(int value);
    virtual bool ReadAge(int& value) const;
    virtual bool WriteAge(int value);
    virtual bool ReadUser(int& value) const;
    virtual bool WriteUser(int value);
    virtual bool ReadIconId(int& value) const;
    virtual bool WriteIconId(int value);

    /// A window's top-left corner, replaced by the window's fallback when it
    /// lies outside 0..width, 0..height of the work area.
    virtual bool ReadPosition(SettingsWindow window, int& x, int& y) const;
    /// Writes both coordinates in one replacement of the file.
    virtual bool WritePosition(SettingsWindow window, int x, int y);
    bool ReadIconPosition(int& x, int& y) const { return ReadPosition(SettingsWindow::Icon, x, y); }
    bool WriteIconPosition(int x, int y) { return WritePosition(SettingsWindow::Icon, x, y); }
    bool ReadCalendarPosition(int& x, int& y) const { return ReadPosition(SettingsWindow::Calendar, x, y); }
    bool WriteCalendarPosition(int x, int y) { return WritePosition(SettingsWindow::Calendar, x, y); }
    bool ReadDiaryPosition(int& x, int& y) const { return ReadPosition(SettingsWindow::Diary, x, y); }
    bool WriteDiaryPosition(int x, int y) { return WritePosition(SettingsWindow::Diary, x, y); }
    bool ReadClosetPosition(int& x, int& y) const { return ReadPosition(SettingsWindow::Closet, x, y); }
    bool WriteClosetPosition(int x, int y) { return WritePosition(SettingsWindow::Closet, x, y); }

    /// Keep the icon window in front (1) or not (0); default 1.
    virtual bool ReadFrontDisplay(int& value) const;
    virtual bool WriteFrontDisplay(int value);
    /// Sounds on when the empty-named key of "サウンド" is non-zero.
    virtual bool ReadSound(bool& on) const;
    virtual bool WriteSound(int value);
    /// The work area from the source the windows set, else kDefaultWorkArea.
    virtual WorkArea WorkAreaSize() const;
    /// Whether the once-only player check has run.
    virtual bool ReadVersionChecked(bool& done) const;
    /// Records that the check has run (writes "1").
    virtual bool MarkVersionChecked();

    /// Where the work area comes from (the windows ask their screen).
    void SetWorkAreaSource(std::function<WorkArea()> source);
    const std::filesystem::path& Path() const noexcept { return m_file.Path(); }

    /// The fallback corner of a window for a work area.
    static void FallbackPosition(SettingsWindow window, WorkArea area, int& x, int& y);

    /// Creates the process-wide object once; a second call keeps the first.
    static CFNKSettings& Create(const std::filesystem::path& iniPath);
    /// The process-wide object; raises null_exception when there is none.
    static CFNKSettings& Get();
    /// The process-wide object or null.
    static CFNKSettings* Find();
    static void Destroy();

private:
    int ReadIntKey(const char* section, const char* key, const char* fallback) const;
    bool WriteIntKey(const char* section, const char* key, int value);

    fnk::ProfileFile m_file;
    std::function<WorkArea()> m_workArea;
};
