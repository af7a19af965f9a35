/*
 * Formats a numeric folder name in decimal, for example 42 as "42", then delegates to the string
 * overload.
 */
#include "collection/CFNKFileService.h"

CFNKFileService::~CFNKFileService() = default;

std::string CFNKFileService::CreateFolder(const std::string& parent, int32_t name)
{
    return CreateFolder(parent, std::to_string(name));
}
