/*
 * Creates the folder at parent + name, joined with no separator, and returns name; the error_code
 * form keeps failures from throwing.
 */
#include "collection/StdFileService.h"

#include <filesystem>
#include <system_error>

std::string StdFileService::CreateFolder(const std::string& parent, const std::string& name)
{
    std::error_code ec;
    std::filesystem::create_directory(std::filesystem::path(parent + name), ec);
    return name;
}
