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
    auto it = m_cs || !MayFold(name) ? m_index.find(name) : m_index.find(FoldCase(name));
    return it == m_index.end() ? nullptr : &m_slots[it->second].prop;
}

const Avm1Property* Avm1Object::FindOwn(const std::string& name) const
{
    auto it = m_cs || !MayFold(name) ? m_index.find(name) : m_index.find(FoldCase(name));
    return it == m_index.end() ? nullptr : &m_slots[it->second].prop;
}

Avm1Property& Avm1Object::SetOwn(const std::string& name, Avm1Value v, uint8_t flags)
{
    std::string key = Key(name);
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        Avm1Property& p = m_slots[it->second].prop;
        p.value = std::move(v);
        return p;
    }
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

} // namespace fnk::swf
