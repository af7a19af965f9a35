#pragma once
// The process-wide item cache: every other part of the program obtains
// items here, and the cache owns them until shutdown.

#include <cstdint>
#include <map>
#include <memory>

class CFNKItem;

class CFNKItemCache {
public:
    /// The one cache of the process.
    static CFNKItemCache& Instance();

    /// The cached item, or one read from its folder's "item" file (the ID
    /// recorded in the file replaces the requested one; part 1 is selected).
    /// Raises generic_exception 'IO05' when the file cannot be read fully
    /// and 'AP00' when the recorded ID differs and is cached already.
    CFNKItem* GetItem(int32_t id);
    /// The cached item or null, without reading.
    CFNKItem* Find(int32_t id) const;
    /// Deletes every cached item (shutdown).
    void Clear();
    size_t Size() const { return m_items.size(); }

private:
    std::map<int32_t, std::unique_ptr<CFNKItem>> m_items;
};

/// Shorthand for CFNKItemCache::Instance().GetItem(id).
CFNKItem* GetItem(int32_t id);
