/*
 * Holds the library's process-wide configuration in one function-local static Environment, built
 * on first use. Every static accessor reads or replaces a field of it. The service accessors throw
 * null_exception when nothing was set, and HasImageService lets callers test before asking.
 */
#include "collection/CollectionEnvironment.h"

#include "LibraryErrors.h"

namespace {
struct Environment {
    CollectionPaths paths;
    CFNKFileService* fileService = nullptr;
    CFNKImageService* imageService = nullptr;
    std::function<bool(int32_t)> monthFilter;
};

Environment& Env()
{
    // A function-local static is initialised once, on the first call.
    static Environment env;
    return env;
}
} // namespace

void CollectionEnvironment::SetPaths(const CollectionPaths& paths) { Env().paths = paths; }

const CollectionPaths& CollectionEnvironment::Paths() { return Env().paths; }

void CollectionEnvironment::SetFileService(CFNKFileService* service) { Env().fileService = service; }

CFNKFileService& CollectionEnvironment::FileService()
{
    if (!Env().fileService)
        throw null_exception();
    return *Env().fileService;
}

void CollectionEnvironment::SetImageService(CFNKImageService* service) { Env().imageService = service; }

CFNKImageService& CollectionEnvironment::ImageService()
{
    if (!Env().imageService)
        throw null_exception();
    return *Env().imageService;
}

bool CollectionEnvironment::HasImageService() { return Env().imageService != nullptr; }

void CollectionEnvironment::SetMonthFilter(std::function<bool(int32_t)> accepts)
{
    Env().monthFilter = std::move(accepts);
}

bool CollectionEnvironment::AcceptsMonth(int32_t monthKey)
{
    // An empty std::function means no filter was set, so every key passes.
    return !Env().monthFilter || Env().monthFilter(monthKey);
}

// Only the stored pointers are cleared; the services themselves are not deleted.
void CollectionEnvironment::Reset() { Env() = Environment{}; }
