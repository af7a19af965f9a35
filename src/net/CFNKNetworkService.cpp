/*
 * Adapts the dialog to the application's NetworkInterface. The service acts as the dialog's owner,
 * keeps each answer handed over on the loop's thread in m_answer, and forwards download outcomes
 * to the handlers given with StartDownload. The caller turns failures into messages, and logging
 * does nothing.
 */
#include "CFNKNetworkService.h"

#include "data/CFNKEdition.h"

namespace fnk::net {

// When no endpoint source is given, each address comes from the edition through EditionEndpoint.
CFNKNetworkService::CFNKNetworkService(INetworkEventLoop& loop, INetworkProgressView& view,
                                       TransportSettings transport, EndpointSource endpoints)
    : m_endpoints(endpoints ? std::move(endpoints) : EndpointSource(&CFNKNetworkService::EditionEndpoint))
{
    CFNKNetworkDlg::Options options;
    options.transport = transport;
    options.showFailureMessages = false;
    m_dialog = std::make_unique<CFNKNetworkDlg>(static_cast<INetworkOwner&>(*this), loop, view, options);
}

CFNKNetworkService::~CFNKNetworkService() = default;

std::string CFNKNetworkService::EditionEndpoint(RequestKind kind)
{
    // This initial role only matters for a kind the switch does not list.
    EditionRole role = EditionRole::DailyDownload;
    switch (kind) {
    case RequestKind::Download: role = EditionRole::DailyDownload; break;
    case RequestKind::NewClient: role = EditionRole::NewClient; break;
    case RequestKind::ModifyClient: role = EditionRole::ModifyClient; break;
    case RequestKind::CompleteCalendar: role = EditionRole::CompleteCalendar; break;
    }
    return CFNKEdition::Get().Address(role);
}

std::optional<std::string> CFNKNetworkService::RegisterClient(const std::string& body)
{
    // Cleared first so that an earlier exchange's answer is never returned; the dialog calls
    // OnClientIdReceived before RegisterClient returns true.
    m_answer.clear();
    if (!m_dialog->RegisterClient(body))
        return std::nullopt;
    return m_answer;
}

bool CFNKNetworkService::ModifyClient(const std::string& body)
{
    return m_dialog->ModifyClient(body);
}

std::optional<std::string> CFNKNetworkService::CompleteCalendars(const std::string& body)
{
    m_answer.clear();
    if (!m_dialog->CompleteCalendars(body))
        return std::nullopt;
    return m_answer;
}

bool CFNKNetworkService::StartDownload(const std::string& body, const std::filesystem::path& target,
                                       DownloadHandlers handlers)
{
    // Checked before the handlers are replaced, so a running download keeps reporting to its own
    // handlers.
    if (m_dialog->CurrentPhase() != CFNKNetworkDlg::kIdle)
        return false;
    m_handlers = std::move(handlers);
    return m_dialog->StartDownload(body, target.string());
}

std::string CFNKNetworkService::EndpointUrl(RequestKind kind)
{
    return m_endpoints(kind);
}

void CFNKNetworkService::OnClientIdReceived(const std::string& answerLine)
{
    m_answer = answerLine;
}

bool CFNKNetworkService::OnOneTimeCode(const std::string& code)
{
    m_answer = code;
    return true;
}

void CFNKNetworkService::OnDailyDataDownloaded(const std::string& path)
{
    if (m_handlers.succeeded)
        m_handlers.succeeded(path);
}

void CFNKNetworkService::OnDownloadFailed()
{
    // The argument tells a cancel (true) apart from a failure (false).
    if (m_handlers.failed)
        m_handlers.failed(false);
}

void CFNKNetworkService::OnDownloadCancelled()
{
    if (m_handlers.failed)
        m_handlers.failed(true);
}

} // namespace fnk::net
