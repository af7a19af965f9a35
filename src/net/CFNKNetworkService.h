#pragma once
// The application logic's network interface, carried out by the network
// dialog. The controller builds the bodies, writes the event log and turns
// failures into its own messages, so in this arrangement the dialog logs
// nothing and shows only the progress window and the cancel message.

#include "CFNKNetworkDlg.h"
#include "INetworkOwner.h"

#include "logic/NetworkInterface.h"

#include <functional>
#include <memory>

namespace fnk::net {

class CFNKNetworkService : public NetworkInterface, private INetworkOwner {
public:
    /// Gives the address of each program; by default the process-wide
    /// edition's (CFNKEdition::Get()).
    using EndpointSource = std::function<std::string(RequestKind)>;

    CFNKNetworkService(INetworkEventLoop& loop, INetworkProgressView& view, TransportSettings transport = {},
                       EndpointSource endpoints = {});
    ~CFNKNetworkService() override;

    std::optional<std::string> RegisterClient(const std::string& body) override;
    bool ModifyClient(const std::string& body) override;
    std::optional<std::string> CompleteCalendars(const std::string& body) override;
    bool StartDownload(const std::string& body, const std::filesystem::path& target,
                       DownloadHandlers handlers) override;

    /// The dialog, for the progress window's Cancel and for inspection.
    CFNKNetworkDlg& Dialog() { return *m_dialog; }

    /// The edition's address for a kind of request.
    static std::string EditionEndpoint(RequestKind kind);

private:
    std::string EndpointUrl(RequestKind kind) override;
    void Log(const std::string&, std::initializer_list<std::string>) override {}
    void OnClientIdReceived(const std::string& answerLine) override;
    bool OnOneTimeCode(const std::string& code) override;
    void OnDailyDataDownloaded(const std::string& path) override;
    void OnDownloadFailed() override;
    void OnDownloadCancelled() override;

    EndpointSource m_endpoints;
    std::string m_answer; ///< the last answer, handed over on the loop's thread
    DownloadHandlers m_handlers;
    std::unique_ptr<CFNKNetworkDlg> m_dialog;
};

} // namespace fnk::net
