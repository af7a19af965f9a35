/*
 * Builds the browser command line. BrowserCommand picks an entry from $BROWSER through the
 * injected lookup, and BrowserArguments turns a command and a url into separate argument strings
 * without any shell quoting.
 */
#include "data/BrowserCommand.h"

namespace fnk {

std::string BrowserCommand(const EnvLookup& env)
{
    auto value = env("BROWSER");
    if (value) {
        std::string_view list = *value;
        size_t pos = 0;
        // The <= lets an empty entry after a trailing colon be seen and skipped. " :firefox %s"
        // gives "firefox %s", which is returned with any blanks it has.
        while (pos <= list.size()) {
            size_t end = list.find(':', pos);
            if (end == std::string_view::npos)
                end = list.size();
            std::string_view entry = list.substr(pos, end - pos);
            if (entry.find_first_not_of(" \t") != std::string_view::npos)
                return std::string(entry);
            pos = end + 1;
        }
    }
    return kDefaultBrowser;
}

std::vector<std::string> BrowserArguments(const std::string& command, const std::string& url)
{
    std::vector<std::string> args;
    bool placed = false;
    size_t pos = 0;
    while (pos < command.size()) {
        size_t start = command.find_first_not_of(" \t", pos);
        if (start == std::string::npos)
            break;
        size_t end = command.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = command.size();
        std::string word;
        for (size_t i = start; i < end; ++i) {
            // Substitution works inside a word, so "--url=%s" becomes "--url=" followed by the
            // url. The url itself is never rescanned, and a lone % is kept as it is.
            if (command[i] == '%' && i + 1 < end && command[i + 1] == 's') {
                word += url;
                placed = true;
                ++i;
            } else if (command[i] == '%' && i + 1 < end && command[i + 1] == '%') {
                word += '%';
                ++i;
            } else {
                word += command[i];
            }
        }
        args.push_back(std::move(word));
        pos = end;
    }
    // An all-blank command falls back to xdg-open, giving the two arguments xdg-open and the url.
    if (args.empty())
        args.push_back(kDefaultBrowser);
    if (!placed)
        args.push_back(url);
    return args;
}

} // namespace fnk
