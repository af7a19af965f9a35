/*
 * Maps each setting to a section and key of a ProfileFile and converts integers to and from
 * decimal text; nothing is cached between calls. Window positions are checked against the work
 * area when read and replaced by a per-window fallback when out of range. A function-local pointer
 * holds the process-wide instance, and Create keeps the first path it is given.
 */
#include "data/CFNKSettings.h"

#include "LibraryErrors.h"
#include "data/SettingsKeys.h"

#include <string>

using namespace fnk::settings;

namespace {

std::unique_ptr<CFNKSettings>& Instance()
{
    static std::unique_ptr<CFNKSettings> instance;
    return instance;
}

struct PositionKeys {
    const char* x;
    const char* y;
};

// Each window maps to its own x and y keys; a value outside the enum falls back to the icon keys.
PositionKeys KeysOf(SettingsWindow window)
{
    switch (window) {
    case SettingsWindow::Icon: return {kIconX, kIconY};
    case SettingsWindow::Calendar: return {kCalendarX, kCalendarY};
    case SettingsWindow::Diary: return {kDiaryX, kDiaryY};
    case SettingsWindow::Closet: return {kClosetX, kClosetY};
    }
    return {kIconX, kIconY};
}

} // namespace

CFNKSettings::CFNKSettings(std::filesystem::path iniPath) : m_file(std::move(iniPath)) {}

CFNKSettings::~CFNKSettings() = default;

int CFNKSettings::ReadIntKey(const char* section, const char* key, const char* fallback) const
{
    return m_file.ReadInt(section, key, fallback);
}

bool CFNKSettings::WriteIntKey(const char* section, const char* key, int value)
{
    // The value is stored as decimal text, for example -5 becomes "-5".
    return m_file.WriteString(section, key, std::to_string(value));
}

bool CFNKSettings::ReadEnvironment(int& value) const
{
    // Each of these reads reports success; the fallback text is handed to ReadInt with the key.
    value = ReadIntKey(kQuestionnaire, kEnvironment, kDefaultZero);
    return true;
}
bool CFNKSettings::WriteEnvironment(int value) { return WriteIntKey(kQuestionnaire, kEnvironment, value); }

bool CFNKSettings::ReadMagazine(int& value) const
{
    value = ReadIntKey(kQuestionnaire, kMagazine, kDefaultZero);
    return true;
}
bool CFNKSettings::WriteMagazine(int value) { return WriteIntKey(kQuestionnaire, kMagazine, value); }

bool CFNKSettings::ReadAddress(int& value) const
{
    value = ReadIntKey(kQuestionnaire, kAddress, kDefaultZero);
    return true;
}
bool CFNKSettings::WriteAddress(int value) { return WriteIntKey(kQuestionnaire, kAddress, value); }

bool CFNKSettings::ReadOccupation(int& value) const
{
    value = ReadIntKey(kQuestionnaire, kOccupation, kDefaultZero);
    return true;
}
bool CFNKSettings::WriteOccupation(int value) { return WriteIntKey(kQuestionnaire, kOccupation, value); }

bool CFNKSettings::ReadSex(int& value) const
{
    value = ReadIntKey(kQuestionnaire, kSex, kDefaultZero);
    return true;
}
bool CFNKSettings::WriteSex(int value) { return WriteIntKey(kQuestionnaire, kSex, value); }

bool CFNKSettings::ReadAge(int& value) const
{
    value = ReadIntKey(kQuestionnaire, kAge, kDefaultZero);
    return true;
}
bool CFNKSettings::WriteAge(int value) { return WriteIntKey(kQuestionnaire, kAge, value); }

bool CFNKSettings::ReadUser(int& value) const
{
    value = ReadIntKey(kUserSettings, kUser, kDefaultZero);
    return true;
}
bool CFNKSettings::WriteUser(int value) { return WriteIntKey(kUserSettings, kUser, value); }

bool CFNKSettings::ReadIconId(int& value) const
{
    value = ReadIntKey(kUserSettings, kIconId, kDefaultZero);
    return true;
}
bool CFNKSettings::WriteIconId(int value) { return WriteIntKey(kUserSettings, kIconId, value); }

void CFNKSettings::FallbackPosition(SettingsWindow window, WorkArea area, int& x, int& y)
{
    switch (window) {
    case SettingsWindow::Icon:
        // With the default 1024x768 area, the icon fallback is 960,704 and the calendar fallback
        // is 784,218.
        x = area.width - 64;
        y = area.height - 64;
        return;
    case SettingsWindow::Calendar:
        x = area.width - 240;
        y = area.height - 550;
        return;
    case SettingsWindow::Diary:
    // Diary and Closet share 64,36 whatever the work area is.
    case SettingsWindow::Closet:
        x = 64;
        y = 36;
        return;
    }
}

bool CFNKSettings::ReadPosition(SettingsWindow window, int& x, int& y) const
{
    const PositionKeys keys = KeysOf(window);
    x = ReadIntKey(kWindowPositions, keys.x, kDefaultPosition);
    y = ReadIntKey(kWindowPositions, keys.y, kDefaultPosition);
    const WorkArea area = WorkAreaSize();
    // Compared with the width and height, not with the right and bottom edges.
    const bool valid = x >= 0 && y >= 0 && x <= area.width && y <= area.height;
    if (!valid)
        FallbackPosition(window, area, x, y);
    return true;
}

bool CFNKSettings::WritePosition(SettingsWindow window, int x, int y)
{
    const PositionKeys keys = KeysOf(window);
    // x and y go to WriteStrings in a single call, so the pair is written together.
    return m_file.WriteStrings(kWindowPositions, {{keys.x, std::to_string(x)}, {keys.y, std::to_string(y)}});
}

bool CFNKSettings::ReadFrontDisplay(int& value) const
{
    value = ReadIntKey(kWindowPositions, kFrontDisplay, kDefaultFrontDisplay);
    return true;
}
bool CFNKSettings::WriteFrontDisplay(int value) { return WriteIntKey(kWindowPositions, kFrontDisplay, value); }

bool CFNKSettings::ReadSound(bool& on) const
{
    // Any non-zero stored value means on; WriteSound stores whatever integer it is given.
    on = ReadIntKey(kSound, kSoundOn, kDefaultZero) != 0;
    return true;
}
bool CFNKSettings::WriteSound(int value) { return WriteIntKey(kSound, kSoundOn, value); }

WorkArea CFNKSettings::WorkAreaSize() const
{
    // Until SetWorkAreaSource is called, the 1024x768 default applies.
    return m_workArea ? m_workArea() : kDefaultWorkArea;
}

bool CFNKSettings::ReadVersionChecked(bool& done) const
{
    done = ReadIntKey(kVersionCheck, kVersionChecked, kDefaultZero) != 0;
    return true;
}
// Only ever writes 1; no method here resets the flag.
bool CFNKSettings::MarkVersionChecked() { return WriteIntKey(kVersionCheck, kVersionChecked, 1); }

void CFNKSettings::SetWorkAreaSource(std::function<WorkArea()> source) { m_workArea = std::move(source); }

CFNKSettings& CFNKSettings::Create(const std::filesystem::path& iniPath)
{
    auto& instance = Instance();
    // A later Create with a different path is ignored and returns the first object.
    if (!instance)
        instance = std::make_unique<CFNKSettings>(iniPath);
    return *instance;
}

CFNKSettings& CFNKSettings::Get()
{
    if (!Instance())
        throw null_exception();
    return *Instance();
}

CFNKSettings* CFNKSettings::Find() { return Instance().get(); }

void CFNKSettings::Destroy() { Instance().reset(); }
