/*
 * Builds the desktop entry and shared-mime-info texts, and writes each to its per-user place only
 * when the file on disk differs. QuotedExec forms the entry's Exec path and SameContent does the
 * comparison.
 */
#include "ShellRegistration.h"

#include "AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fnk::app {

namespace fs = std::filesystem;

namespace {

/// A path quoted for the Exec key of a desktop entry.
std::string QuotedExec(const std::string& path)
{
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += "\\\\";
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

bool SameContent(const fs::path& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file counts as different, so it is written.
    if (!in)
        return false;
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return now == text;
}

} // namespace

std::string DesktopEntryText(const std::string& executable)
{
    return std::string("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Vantrelle 2002\n"
                       "Comment=Fennock desktop calendar\n"
                       "Exec=") +
           QuotedExec(executable) +
           " %f\n"
           "Terminal=false\n"
           "Categories=Amusement;\n"
           "StartupWMClass=vantrelle\n"
           "MimeType=" +
           kPackageMimeType + ";" + kTradeMimeType + ";\n";
}

std::string MimeTypesText()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           kPackageMimeType +
           "\">\n"
           "    <comment>Fennock package</comment>\n"
           "    <glob pattern=\"*.fnk\" case-sensitive=\"false\"/>\n"
           "  </mime-type>\n"
           "  <mime-type type=\"" +
           kTradeMimeType +
           "\">\n"
           "    <comment>Fennock trade file</comment>\n"
           "    <glob pattern=\"*.trd\" case-sensitive=\"false\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::vector<std::string> RegisterDocumentTypes(const std::string& dataHome, const std::string& executable,
                                               std::vector<std::string>* errors)
{
    std::vector<std::string> written;
    // An empty or relative data home writes nothing and reports no error.
    if (dataHome.empty() || dataHome[0] != '/')
        return written;
    const std::pair<fs::path, std::string> files[] = {
        {fs::path(dataHome) / "applications" / "vantrelle.desktop", DesktopEntryText(executable)},
        {fs::path(dataHome) / "mime" / "packages" / "vantrelle.xml", MimeTypesText()},
    };
    for (const auto& [path, text] : files) {
        // Unchanged files are skipped, so repeated starts do not rewrite them.
        if (SameContent(path, text))
            continue;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::string error;
        // Each file is tried on its own, so a failure on the entry still lets the mime file be
        // written. The error text is the folder error when there was one, else the writer's.
        if (!ec && WriteFileAtomically(path, text, &error))
            written.push_back(path.string());
        else if (errors)
            errors->push_back(path.string() + ": " + (ec ? ec.message() : error));
    }
    return written;
}

} // namespace fnk::app
