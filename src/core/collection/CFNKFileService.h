#pragma once
// The platform service through which the collection library creates
// folders. The application hands one implementation to the library at
// start-up; the library never creates folders by itself.

#include <cstdint>
#include <string>

class CFNKFileService {
public:
    virtual ~CFNKFileService();

    /// Creates the folder parent + name (parent ends with a separator).
    /// Returns name. A failure to create (for example because the folder
    /// already exists) is not reported: callers notice when they write.
    virtual std::string CreateFolder(const std::string& parent, const std::string& name) = 0;

    /// The same with the name given as a number, formatted in decimal.
    std::string CreateFolder(const std::string& parent, int32_t name);
};
