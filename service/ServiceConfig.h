#pragma once
// How the stand-in service is started: where it listens, where its content
// and database live, and which day it serves.

#include "HttpServer.h"

#include <optional>
#include <string>
#include <vector>

namespace service {

struct ServiceConfig {
    std::string host = "127.0.0.1";
    int port = 8402;          ///< 0 picks a free port
    std::string contentDir;   ///< packages to serve; empty: made on the fly
    std::string dbPath;       ///< SQLite file; empty: in memory
    int today = 0;            ///< yyyymmdd to serve; 0: the local date
    HttpLimits limits;        ///< deadlines, connection bounds and threads
    bool drawPicturesAtStart = true; ///< draw every page picture in the background at start
};

/// Parses "--listen HOST:PORT --content DIR --db FILE --today YYYYMMDD".
/// On a bad argument returns nothing and says why in error.
std::optional<ServiceConfig> ParseServiceArgs(const std::vector<std::string>& args, std::string& error);

/// True for a plausible calendar date yyyymmdd (years 1900 to 2999).
bool IsDateNumber(int yyyymmdd);

} // namespace service
