#pragma once
// A file service over std::filesystem, good for the application on Linux,
// the command-line tool and tests.

#include "collection/CFNKFileService.h"

class StdFileService : public CFNKFileService {
public:
    using CFNKFileService::CreateFolder;
    std::string CreateFolder(const std::string& parent, const std::string& name) override;
};
