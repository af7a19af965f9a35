#pragma once
// What the application hands to the collection library at start-up: the
// data paths, the two platform services and the edition's period test for
// sheet information. Process-wide; the services are not owned and must
// outlive their use. Accessors of a missing service raise null_exception.

#include "collection/CollectionPaths.h"

#include <cstdint>
#include <functional>

class CFNKFileService;
class CFNKImageService;

class CollectionEnvironment {
public:
    /// Sets every data path.
    static void SetPaths(const CollectionPaths& paths);
    static const CollectionPaths& Paths();

    static void SetFileService(CFNKFileService* service);
    /// The file service; null_exception when none was given.
    static CFNKFileService& FileService();

    static void SetImageService(CFNKImageService* service);
    /// The image service; null_exception when none was given.
    static CFNKImageService& ImageService();
    static bool HasImageService();

    /// Decides whether a month key (year * 10000 + month * 100) lies inside
    /// the edition's period; sheet information outside it is dropped at
    /// load. Without a test every key is accepted.
    static void SetMonthFilter(std::function<bool(int32_t)> accepts);
    static bool AcceptsMonth(int32_t monthKey);

    /// Forgets paths, services and filter (tests, shutdown).
    static void Reset();
};
