/*
 * Stores a script object's named properties and records which array elements were assigned, and in
 * what order. Properties sit in a vector of slots kept in creation order, with a hash index from
 * key to slot number. A delete marks its slot dead and erases the index entry, and SetOwn compacts
 * the vector once dead slots pile up. Keys are the name itself for case-sensitive objects and the
 * folded form otherwise. Avm1ElementOrder stamps each assigned index with a rising counter, and an
 * (index, stamp) pair counts only while its stamp still matches.
 */
#include "Avm1Value.h"

#include "Avm1Text.h"

#include <algorithm>
#include <cctype>

namespace fnk::swf {

std::string Avm1Object::Key(const std::string& name) const
{
    if (m_cs)
        return name;
    return FoldCase(name);
}

namespace {

/// Whether folding the case could change the name (an upper-case ASCII
/// letter or a byte of a longer UTF-8 sequence): most names need no copy.
bool MayFold(const std::string& name)
{
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || c >= 0x80)
            return true;
    }
    return false;
}

} // namespace

Avm1Property* Avm1Object::FindOwn(const std::string& name)
{
    // Names with no upper-case ASCII letter and no byte of 0x80 or above are looked up as given,
    // which relies on FoldCase leaving such names unchanged; most lookups then need no string
    // copy.
    auto it = m_cs || !MayFold(name) ? m_index.find(name) : m_index.find(FoldCase(name));
    return it == m_index.end() ? nullptr : &m_slots[it->second].prop;
}

const Avm1Property* Avm1Object::FindOwn(const std::string& name) const
{
    auto it = m_cs || !MayFold(name) ? m_index.find(name) : m_index.find(FoldCase(name));
    return it == m_index.end() ? nullptr : &m_slots[it->second].prop;
}

namespace {
size_t TextBytes(const std::string& s)
{
    return s.capacity() > 15 ? s.capacity() + 1 : 0;
}
} // namespace

size_t Avm1Object::Footprint() const
{
    size_t n = sizeof(Avm1Object) + TextBytes(className) + TextBytes(primitive.s);
    n += elements.capacity() * sizeof(Avm1Value);
    for (const Avm1Value& v : elements)
        n += TextBytes(v.s);
    // A slot, its name and the index entry that finds it.
    for (const Slot& slot : m_slots)
        n += sizeof(Slot) + 2 * TextBytes(slot.name) + 48 + TextBytes(slot.prop.value.s);
    return n;
}

Avm1Property& Avm1Object::SetOwn(const std::string& name, Avm1Value v, uint8_t flags)
{
    std::string key = Key(name);
    auto it = m_index.find(key);
    // An existing property only gets the new value: the flags argument is ignored, and its getter,
    // setter and version fields stay as they were.
    if (it != m_index.end()) {
        Avm1Property& p = m_slots[it->second].prop;
        p.value = std::move(v);
        return p;
    }
    // Compaction runs once slots exceed twice the live entries plus 16: with 10 live properties,
    // that is at 37 slots. It runs before the new slot's number is taken from m_slots.size(), so
    // that number refers to the compacted vector. Any reference into the slots, including the one
    // returned here, lasts only until the next SetOwn.
    if (m_slots.size() > 2 * m_index.size() + 16) {
        // Compact the slots left by deleted properties.
        std::vector<Slot> kept;
        kept.reserve(m_index.size() + 1);
        m_index.clear();
        for (auto& s : m_slots)
            if (s.alive) {
                m_index.emplace(Key(s.name), static_cast<uint32_t>(kept.size()));
                kept.push_back(std::move(s));
            }
        m_slots = std::move(kept);
    }
    m_index.emplace(std::move(key), static_cast<uint32_t>(m_slots.size()));
    Slot slot;
    slot.name = name;
    slot.prop.value = std::move(v);
    slot.prop.flags = flags;
    m_slots.push_back(std::move(slot));
    return m_slots.back().prop;
}

bool Avm1Object::DeleteOwn(const std::string& name)
{
    auto it = m_index.find(Key(name));
    if (it == m_index.end())
        return false;
    Slot& s = m_slots[it->second];
    if (s.prop.flags & kDontDelete)
        return false;
    // The dead slot stays in place so the slot numbers held by the index remain valid; clearing
    // the property drops its value and accessor pointers.
    s.alive = false;
    s.prop = {};
    m_index.erase(it);
    return true;
}

std::vector<std::string> Avm1Object::OwnNames(bool enumerableOnly) const
{
    std::vector<std::string> names;
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it)
        if (it->alive && (!enumerableOnly || !(it->prop.flags & kDontEnum)))
            names.push_back(it->name);
    return names;
}

Avm1ElementOrder::Avm1ElementOrder(size_t dense)
{
    stamp.resize(dense);
    order.reserve(dense);
    for (size_t i = 0; i < dense; ++i) {
        stamp[i] = next;
        order.emplace_back(static_cast<uint32_t>(i), next++);
    }
}

void Avm1ElementOrder::Assign(size_t index)
{
    if (index >= stamp.size())
        stamp.resize(index + 1, 0);
    // An index that already has a stamp keeps it, so reassigning element 2 does not make it the
    // newest.
    if (stamp[index] != 0)
        return;
    // Entries of removed elements stay behind: drop them once they outnumber the live ones.
    if (order.size() > 2 * stamp.size() + 16) {
        std::vector<std::pair<uint32_t, uint32_t>> live;
        for (const auto& [i, st] : order)
            if (i < stamp.size() && stamp[i] == st)
                live.emplace_back(i, st);
        order.swap(live);
    }
    // Stamp 0 marks a hole, so before the counter wraps the live pairs are renumbered from 1 in
    // their existing order.
    if (next == UINT32_MAX) {
        // Renumber the live entries before the stamps run out.
        std::vector<std::pair<uint32_t, uint32_t>> live;
        next = 1;
        for (const auto& [i, st] : order)
            if (i < stamp.size() && stamp[i] == st) {
                stamp[i] = next;
                live.emplace_back(i, next++);
            }
        order.swap(live);
    }
    stamp[index] = next;
    order.emplace_back(static_cast<uint32_t>(index), next++);
}

void Avm1ElementOrder::Remove(size_t index)
{
    // The old pair stays in order but no longer matches the zeroed stamp, so NewestFirst passes
    // over it.
    if (index < stamp.size())
        stamp[index] = 0;
}

std::vector<size_t> Avm1ElementOrder::NewestFirst(size_t size) const
{
    std::vector<size_t> out;
    // Indexes at or past stamp.size() count as the newest and come first, highest first. With size
    // 5 and 3 tracked indexes, the list starts 4, 3, followed by the tracked indexes newest first.
    for (size_t i = size; i-- > stamp.size();)
        out.push_back(i);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (it->first < size && it->first < stamp.size() && stamp[it->first] == it->second)
            out.push_back(it->first);
    return out;
}

} // namespace fnk::swf
