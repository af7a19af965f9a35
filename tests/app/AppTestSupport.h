#pragma once
// Shared by the application tests: a share folder built from the build
// tree's default content (with or without the picture library), a data home
// in a temporary folder, and stand-ins for the windows and the network.

#include "ProgramWindows.h"

#include "data/CFNKSettings.h"
#include "logic/NetworkInterface.h"
#include "logic/PlainEventLoop.h"
#include "logic/WebPageOpener.h"

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

namespace fs = std::filesystem;

/// The default content the build made.
inline fs::path BuiltShare() { return fs::path(VANTRELLE_BINARY_DIR) / "share" / "vantrelle"; }

/// A share folder in dir linking every entry of the built content except the
/// picture library, which is an (empty) file only when withPictures.
inline fs::path MakeShare(const fs::path& dir, bool withPictures)
{
    const fs::path share = dir / "share";
    fs::create_directories(share);
    for (const auto& entry : fs::directory_iterator(BuiltShare())) {
        if (entry.path().filename() == "VantrelleRes.rcc")
            continue;
        fs::create_symlink(entry.path(), share / entry.path().filename());
    }
    if (withPictures)
        std::ofstream(share / "VantrelleRes.rcc") << "pictures";
    return share;
}

/// A network whose new-client exchange answers a chosen line (or fails).
class FakeNetwork : public NetworkInterface {
public:
    explicit FakeNetwork(std::optional<std::string> answer) : m_answer(std::move(answer)) {}
    std::optional<std::string> RegisterClient(const std::string& body) override
    {
        bodies.push_back(body);
        return m_answer;
    }
    bool ModifyClient(const std::string&) override { return true; }
    std::optional<std::string> CompleteCalendars(const std::string&) override { return std::nullopt; }
    bool StartDownload(const std::string&, const fs::path&, DownloadHandlers) override { return false; }
    std::vector<std::string> bodies;

private:
    std::optional<std::string> m_answer;
};

class NoOpener : public WebPageOpener {
public:
    bool OpenWebPage(const std::string&) override { return false; }
};

/// Windows that record what start-up asked of them.
class FakeWindows : public fnk::app::ProgramWindows {
public:
    void ShowPlainMessage(int id) override { calls.push_back("plain " + std::to_string(id)); }
    void ShowMessage(int id) override { calls.push_back("message " + std::to_string(id)); }
    void ShowPlainText(const std::string&) override { calls.push_back("text"); }
    std::unique_ptr<NetworkInterface> MakeNetwork() override
    {
        auto n = std::make_unique<FakeNetwork>(registrationAnswer);
        network = n.get();
        return n;
    }
    std::unique_ptr<WebPageOpener> MakeOpener() override { return std::make_unique<NoOpener>(); }
    fnk::IEventLoop* EventLoop() override { return &loop; }
    bool CreateWindows() override
    {
        calls.push_back("create");
        return calendarWorks;
    }
    void AttachObservers() override { calls.push_back("attach"); }
    void DetachObservers() override { calls.push_back("detach"); }
    bool MovieEngineWorks(const std::string& path) override
    {
        calls.push_back("movie check");
        return fs::exists(path);
    }
    bool RunQuestionnaire() override
    {
        calls.push_back("questionnaire");
        if (confirmQuestionnaire && CFNKSettings::Find()) {
            auto& s = CFNKSettings::Get();
            s.WriteSex(2), s.WriteAge(4), s.WriteOccupation(9), s.WriteEnvironment(4), s.WriteAddress(48),
                s.WriteMagazine(98);
        }
        return confirmQuestionnaire;
    }
    void SetWaitCursor(bool on) override { calls.push_back(on ? "wait" : "unwait"); }
    void ShowIcon() override { calls.push_back("icon"); }
    void DeleteWindows() override { calls.push_back("delete"); }
    void PostQuit(int code) override { calls.push_back("quit " + std::to_string(code)); }

    bool Called(const std::string& call) const
    {
        for (const auto& c : calls)
            if (c == call)
                return true;
        return false;
    }

    std::vector<std::string> calls;
    std::optional<std::string> registrationAnswer;
    bool confirmQuestionnaire = true;
    bool calendarWorks = true;
    FakeNetwork* network = nullptr;
    fnk::PlainEventLoop loop;
};

} // namespace apptest
