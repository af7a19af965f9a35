#pragma once
// The stand-in web service: the four programs of both editions (new
// client, modify client, daily download, complete calendar) and the pages
// the program opens (press, information, use, DIVOROVARU ZAR with its
// package downloads). Anything a client sends is checked before use; a bad
// request gets a short HTML error page with a 4xx status.

#include "ClientStore.h"
#include "ContentLibrary.h"
#include "ServiceConfig.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace service {

class StandInService {
public:
    /// Largest request body accepted; the program's forms are far smaller.
    static constexpr size_t kMaxBodyBytes = 8 * 1024;

    /// Opens the database (throws std::runtime_error when it cannot).
    explicit StandInService(ServiceConfig config);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    /// Binds the listening socket and serves on a background thread. False,
    /// with the reason in error, when the address cannot be bound.
    bool Start(std::string& error);
    /// Blocks until Stop is called (from a signal handler thread or another thread).
    void Wait();
    void Stop();
    /// The port actually bound (useful with port 0).
    int Port() const { return m_port; }
    /// "http://host:port"
    std::string BaseUrl() const;

    ClientStore& Store() { return m_store; }
    /// The real day served: the configured one, else the local date.
    int Today() const;
    /// The package date for an edition: today mapped into its period.
    int PackageDate(bool primaryEdition) const;

private:
    void Routes();
    void HandleNewClient(const httplib::Request& req, httplib::Response& res);
    void HandleModifyClient(const httplib::Request& req, httplib::Response& res);
    void HandleDownload(const httplib::Request& req, httplib::Response& res);
    void HandleComplete(const httplib::Request& req, httplib::Response& res);
    void HandleCbox(const httplib::Request& req, httplib::Response& res);
    void HandlePackageFile(const httplib::Request& req, httplib::Response& res);

    /// The stored identity of a known client named by a form or query, or
    /// nothing with the error page already set.
    std::optional<std::string> KnownClient(const std::map<std::string, std::string>& fields,
                                           httplib::Response& res);
    /// The query fields of a page request from a known client with its
    /// current one-time code, or nothing with the error page already set.
    std::optional<std::map<std::string, std::string>> CodeHolderFields(const httplib::Request& req,
                                                                      httplib::Response& res);

    ServiceConfig m_config;
    ClientStore m_store;
    ContentLibrary m_content;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::mutex m_joinMutex;   ///< Wait and Stop may run on two threads at once
    int m_port = 0;
};

/// Sets an HTML error page with status and a fixed reason.
void SetErrorPage(httplib::Response& res, int status, const std::string& reason);

} // namespace service
