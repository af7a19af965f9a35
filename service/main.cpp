// vantrelle-service: the stand-in web service for the program, on
// 127.0.0.1:8402 unless told otherwise.

#include "ServiceConfig.h"
#include "StandInService.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unistd.h>

// Under the leak checker: the system font library, loaded to draw the
// pages' pictures, keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

/// The generated content beside the executable: <prefix>/share/vantrelle/content.
std::string DefaultContentDir(const char* argv0)
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(argv0, ec);
    auto dir = exe.parent_path().parent_path() / "share" / "vantrelle" / "content";
    return std::filesystem::is_directory(dir, ec) ? dir.string() : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: vantrelle-service [--listen HOST:PORT] [--content DIR] [--db FILE] [--today YYYYMMDD]\n";
        return 0;
    }
    std::string error;
    auto config = service::ParseServiceArgs(args, error);
    if (!config) {
        std::cerr << "vantrelle-service: " << error << "\n"
                  << "usage: vantrelle-service [--listen HOST:PORT] [--content DIR] [--db FILE] [--today YYYYMMDD]\n";
        return 2;
    }
    if (config->contentDir.empty())
        config->contentDir = DefaultContentDir(argv[0]);

    // Signals are taken by a waiting thread, so stopping is an ordinary call.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    try {
        service::StandInService svc(*config);
        if (!svc.Start(error)) {
            std::cerr << "vantrelle-service: " << error << "\n";
            return 1;
        }
        std::cout << "vantrelle-service listening on " << svc.BaseUrl()
                  << (config->contentDir.empty() ? " (generated content)" : " (content " + config->contentDir + ")")
                  << std::endl;
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&set, &sig);
            svc.Stop();
        });
        svc.Wait();
        // Stop came from elsewhere (not expected): wake the signal thread.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    } catch (const std::exception& e) {
        std::cerr << "vantrelle-service: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
