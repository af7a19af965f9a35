#pragma once
// A whole program world for the window tests on a temporary data root: the
// collection with the movie engine's image service, edition, settings,
// clock (today is 15 October 2002), the exchanger and the diary and closet
// controllers, and a scripted prompter standing in for the dialogs.
// Packages are made with real movies so that the calendar can play them
// and the diary gets real thumbnails.

#include "TempDir.h"
#include "UserPrompter.h"

#include "collection/StdFileService.h"
#include "data/DataPaths.h"

#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CFNKMovieImageService.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKDiaryController.h"

namespace windowtest {

/// What a scripted dialog was asked, and the answers it gives.
class ScriptedPrompter : public fnk::ui::UserPrompter {
public:
    struct Shown {
        int id;
        fnk::ui::MessageForm form;
        QString appended;
    };
    int ShowMessage(QWidget*, int messageId, fnk::ui::MessageForm form, const QString& appended) override;
    void ShowText(QWidget*, const QString& text) override { texts.push_back(text); }
    std::optional<fnk::ui::SaveDateChoice::Selection> AskSaveDate(QWidget*, bool primary,
                                                                  fnk::ui::SaveDateChoice::Selection initial) override;
    QString ChooseTradeFile(QWidget*) override { return tradeFile; }

    std::vector<Shown> shown;
    std::deque<int> answers;  ///< answers to messages in turn; none left: 1
    std::vector<QString> texts;
    std::deque<std::optional<fnk::ui::SaveDateChoice::Selection>> dates; ///< none left: cancel
    std::vector<fnk::ui::SaveDateChoice::Selection> dateInitials;
    QString tradeFile;
};

/// Item IDs of the packages the world makes.
inline constexpr int32_t kBodyId = 1000;
inline constexpr int32_t kShirtId = 3001;   ///< kind 210, category 1
inline constexpr int32_t kGlassesId = 3002; ///< kind 400, category 7
inline constexpr int32_t kGogglesId = 3003; ///< kind 400, category 7

class WindowWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A day package (or a Free one for "00000000") with the body and the
    /// clothing given, written under the root; returns its path.
    std::string WritePackage(const std::string& id, const std::vector<int32_t>& clothing,
                             const std::string& message = {});
    /// Keeps a day straight through the collection.
    void KeepDay(int date, const std::string& message = {});
    void SetSounds(bool on);

    std::filesystem::path Root() const { return m_root.Path(); }

    TempDir m_root;
    fnk::DataPaths m_paths;
    StdFileService m_files;
    std::unique_ptr<fnk::swf::CFNKMovieImageService> m_images;
    std::unique_ptr<CFNKDiaryController> m_diary;
    std::unique_ptr<CFNKClosetController> m_closet;
    ScriptedPrompter m_prompter;
    std::vector<std::string>* m_openedPages = nullptr; ///< pages the controller opened
};

} // namespace windowtest
