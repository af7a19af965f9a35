#pragma once
// Opens a web address in the user's browser (the registered browser
// command, else the desktop's opener). Implemented by the application.

#include <string>

class WebPageOpener {
public:
    virtual ~WebPageOpener();
    /// Opens the address; false when nothing could open it.
    virtual bool OpenWebPage(const std::string& address) = 0;
};
