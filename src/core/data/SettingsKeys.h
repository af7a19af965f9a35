#pragma once
// Section and key names of "fennock.ini" with their defaults. The names are
// the file's own (UTF-8 on this platform) and are written exactly so.

namespace fnk::settings {

inline constexpr const char* kQuestionnaire = "アンケート";
inline constexpr const char* kSex = "性別";
inline constexpr const char* kAge = "年代";
inline constexpr const char* kOccupation = "職業";
inline constexpr const char* kEnvironment = "PC環境";
inline constexpr const char* kAddress = "住所";
inline constexpr const char* kMagazine = "好きな雑誌";

inline constexpr const char* kUserSettings = "ユーザ設定";
inline constexpr const char* kUser = "ユーザ";
inline constexpr const char* kIconId = "アイコンID";

inline constexpr const char* kWindowPositions = "ウインドウ位置";
inline constexpr const char* kIconX = "アイコン-X";
inline constexpr const char* kIconY = "アイコン-Y";
inline constexpr const char* kCalendarX = "カレンダ-X";
inline constexpr const char* kCalendarY = "カレンダ-Y";
inline constexpr const char* kDiaryX = "ダイアリ-X";
inline constexpr const char* kDiaryY = "ダイアリ-Y";
inline constexpr const char* kClosetX = "クローゼット-X";
inline constexpr const char* kClosetY = "クローゼット-Y";
inline constexpr const char* kFrontDisplay = "前面表示";

inline constexpr const char* kSound = "サウンド";
inline constexpr const char* kSoundOn = ""; ///< the sound key has the empty name: its line is "=value"

inline constexpr const char* kVersionCheck = "バージョンチェック";
inline constexpr const char* kVersionChecked = "チェック";

inline constexpr const char* kDefaultZero = "0";
inline constexpr const char* kDefaultPosition = "-100";
inline constexpr const char* kDefaultFrontDisplay = "1";

} // namespace fnk::settings
