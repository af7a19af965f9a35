#pragma once
// The stand-in web service: the four programs of both editions (new
// client, modify client, daily download, complete calendar) and the pages
// the program opens (press, information, use, DIVOROVARU ZAR with its
// package downloads). Anything a client sends is checked before use; a bad
// request gets a short HTML error page with a 4xx status.

#include "ClientStore.h"
#include "ContentLibrary.h"
#include "HttpServer.h"
#include "PackageCatalog.h"
#include "ServiceConfig.h"
#include "SitePages.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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

    /// Binds the listening socket and serves on background threads. False,
    /// with the reason in error, when the address cannot be bound (a port
    /// in use by another program is never shared).
    bool Start(std::string& error);
    /// Blocks until Stop is called (from a signal handler thread or another thread).
    void Wait();
    void Stop();
    /// The port actually bound (useful with port 0).
    int Port() const { return m_port; }
    /// "http://host:port"
    std::string BaseUrl() const;

    ClientStore& Store() { return m_store; }
    PackageCatalog& Catalog() { return m_catalog; }
    HttpCounters Counters() const { return m_server->Counters(); }
    /// The real day served: the configured one, else the local date.
    int Today() const;
    /// The package date for an edition: today mapped into its period.
    int PackageDate(bool primaryEdition) const;
    /// Draws every picture the pages show that is not drawn yet.
    void DrawPictures();

private:
    void Routes();
    void HandleNewClient(const HttpRequest& req, HttpResponse& res);
    void HandleModifyClient(const HttpRequest& req, HttpResponse& res);
    void HandleDownload(const HttpRequest& req, HttpResponse& res);
    void HandleComplete(const HttpRequest& req, HttpResponse& res);
    void HandleCbox(const EditionPaths& edition, const HttpRequest& req, HttpResponse& res);
    void HandlePackageFile(const HttpRequest& req, HttpResponse& res);
    void HandleFigure(const HttpRequest& req, HttpResponse& res);
    void HandleThumbnail(const HttpRequest& req, HttpResponse& res);
    void HandleSitePicture(const std::string& which, HttpResponse& res);

    /// The stored identity of a known client named by a form or query, or
    /// nothing with the error page already set.
    std::optional<std::string> KnownClient(const std::map<std::string, std::string>& fields, HttpResponse& res);
    /// The query fields of a page request from a known client with its
    /// current one-time code, or nothing with the stale-code page already set.
    std::optional<std::map<std::string, std::string>> CodeHolderFields(const EditionPaths& edition,
                                                                      const HttpRequest& req, HttpResponse& res);
    /// A picture of the site (calendar, diary, icon) as PNG, drawn once.
    std::shared_ptr<const std::string> SitePicture(const std::string& which);

    ServiceConfig m_config;
    ClientStore m_store;
    ContentLibrary m_content;
    PackageCatalog m_catalog;
    std::unique_ptr<HttpServer> m_server;
    int m_port = 0;

    std::mutex m_pictureMutex;
    std::map<std::string, std::shared_ptr<const std::string>> m_sitePictures;

    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_running = false;
    std::thread m_drawer;       ///< draws the pictures once after Start
};

/// Sets an HTML error page with status and a fixed reason.
void SetErrorPage(HttpResponse& res, int status, const std::string& reason);

} // namespace service
