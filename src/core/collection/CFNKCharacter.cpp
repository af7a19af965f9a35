/*
 * Implements a character's dressing, undo and picture output. PutOn and TakeOff snapshot the owned
 * outfit into the history, change it, and end with ReselectParts so each worn item shows a part
 * chosen from the dressing rules. Undo restores the newest snapshot and empties the history,
 * giving one level of undo. Pictures are either copied from the character's day file, found by
 * serial in the diary folder, or composed from the outfit's images.
 */
#include "collection/CFNKCharacter.h"

#include "ByteReader.h"
#include "LibraryErrors.h"
#include "collection/CFNKDressRule.h"
#include "collection/CFNKItem.h"
#include "collection/CollectionEnvironment.h"
#include "collection/MovieComposer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Removes the first worn item (in iteration order) that occupies the slot.
void RemoveFirstWithSlot(CFNKOutfit& outfit, int32_t slot)
{
    // Returns right after the removal, so the loop never goes on over the collection it has just
    // changed.
    for (CFNKItem* worn : outfit.GetItems()) {
        if (worn->GetSlot() == slot) {
            outfit.RemoveItem(worn->GetItemID());
            return;
        }
    }
}

bool ReadI32At(std::FILE* f, long offset, int32_t& value)
{
    uint8_t bytes[4];
    // Seeks to an absolute offset and decodes four little-endian bytes; a negative offset, failed
    // seek or short read gives false and leaves value unchanged.
    if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0 || std::fread(bytes, 1, 4, f) != 4)
        return false;
    value = fnk::ByteReader(bytes, 4).I32LE();
    return true;
}

} // namespace

CFNKCharacter::CFNKCharacter() : m_outfit(std::make_unique<CFNKOutfit>()) {}

CFNKCharacter::CFNKCharacter(const CFNKCharacter& other) : m_outfit(std::make_unique<CFNKOutfit>())
{
    CopyFrom(other);
}

CFNKCharacter& CFNKCharacter::operator=(const CFNKCharacter& other)
{
    if (this != &other) {
        m_history.clear();
        CopyFrom(other);
    }
    return *this;
}

CFNKCharacter::~CFNKCharacter() = default;

void CFNKCharacter::CopyFrom(const CFNKCharacter& other)
{
    // The outfit is built apart and the fields are copied only once it is complete, so a throw
    // while adding items leaves this character's fields as they were.
    auto outfit = std::make_unique<CFNKOutfit>();
    outfit->SetType(other.m_outfit->GetType());
    for (CFNKItem* item : other.m_outfit->GetItems()) {
        RemoveFirstWithSlot(*outfit, item->GetSlot());
        outfit->AddItem(item);
    }
    m_id = other.m_id;
    m_message = other.m_message;
    m_messageFlag = other.m_messageFlag;
    m_serial = other.m_serial;
    m_outfit = std::move(outfit);
    ReselectParts();
}

bool CFNKCharacter::operator==(const CFNKCharacter& other) const
{
    // The serial is not compared, and outfits match as sorted ID lists, so item order does not
    // matter.
    if (m_id != other.m_id || m_message != other.m_message || m_messageFlag != other.m_messageFlag)
        return false;
    auto a = m_outfit->ItemIds();
    auto b = other.m_outfit->ItemIds();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

void CFNKCharacter::SetOutfit(std::unique_ptr<CFNKOutfit> outfit)
{
    if (!outfit)
        throw null_exception();
    m_outfit = std::move(outfit);
    ReselectParts();
}

void CFNKCharacter::PushSnapshot() { m_history.push_back(m_outfit->Clone()); }

bool CFNKCharacter::CanUndo() const
{
    if (m_history.empty())
        return false;
    const CFNKOutfit& last = *m_history.back();
    // Example: snapshot {4, 7} and current {4, 9} have equal counts, but 9 is not in the snapshot,
    // so undo is possible.
    if (last.ItemCount() != m_outfit->ItemCount())
        return true;
    for (int32_t id : m_outfit->ItemIds())
        if (!last.Contains(id))
            return true;
    return false;
}

void CFNKCharacter::Undo()
{
    if (m_history.empty())
        return;
    m_outfit = m_history.back()->Clone();
    m_history.clear();
    ReselectParts();
}

void CFNKCharacter::PutOn(CFNKItem* item)
{
    if (!item)
        throw null_exception();
    const CFNKDressRule& rule = CFNKDressRule::Lookup(item->GetKind());
    if (!rule.CanWear(*m_outfit))
        return;
    // Putting on an item already worn adds no snapshot; a refused item has already returned with
    // no snapshot and no change.
    if (!m_outfit->Contains(item->GetItemID()))
        PushSnapshot();
    // Removal order: the item's own slot, then the slots of each included group's rule, then the
    // rule's own slots; each time only the first worn item of that slot goes.
    RemoveFirstWithSlot(*m_outfit, item->GetSlot());
    for (int32_t group : rule.includedGroups)
        for (int32_t slot : CFNKDressRule::Lookup(group).removes)
            RemoveFirstWithSlot(*m_outfit, slot);
    for (int32_t slot : rule.removes)
        RemoveFirstWithSlot(*m_outfit, slot);
    m_outfit->AddItem(item);
    ReselectParts();
}

void CFNKCharacter::TakeOff(CFNKItem* item)
{
    if (!item)
        throw null_exception();
    // A snapshot is taken even when the item is not worn; CanUndo then finds it identical and
    // reports false.
    PushSnapshot();
    m_outfit->RemoveItem(item->GetItemID());
    ReselectParts();
}

void CFNKCharacter::ReselectParts()
{
    for (CFNKItem* item : m_outfit->GetItems()) {
        const CFNKDressRule* rule = CFNKDressRule::Find(item->GetKind());
        // Items whose kind has no rule keep whichever part they already show.
        if (!rule)
            continue;
        bool chosen = false;
        auto trySelection = [&](const CFNKDressRule& r) {
            for (const auto& [key, condition] : r.selection) {
                if (!condition || condition->Evaluate(*m_outfit)) {
                    item->SelectPart(key);
                    chosen = true;
                    return;
                }
            }
        };
        // Included groups are tried in order before the item's own rule; within a rule the first
        // selection whose condition is absent or true on the outfit wins, and part 1 is the
        // fallback.
        for (int32_t group : rule->includedGroups) {
            if (const CFNKDressRule* g = CFNKDressRule::Find(group))
                trySelection(*g);
            if (chosen)
                break;
        }
        if (!chosen)
            trySelection(*rule);
        if (!chosen)
            item->SelectPart(1);
    }
}

bool CFNKCharacter::CopyPicture(std::ostream& out, bool second) const
{
    const std::string path = CollectionEnvironment::Paths().diaryFolder + std::to_string(m_serial);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ok = false;
    int32_t recordSize = 0;
    int32_t size = 0;
    // Day file layout: record size R at 0, picture A's size at R, A's bytes from R+4, then B's
    // size and bytes. Example: R = 100 and A size 50 put A at 104, B's size at 154 and B from 158.
    if (ReadI32At(f, 0, recordSize) && recordSize >= 0 && ReadI32At(f, recordSize, size) && size >= 0) {
        long at = static_cast<long>(recordSize) + 4;
        if (second) {
            at += size;
            ok = ReadI32At(f, at, size) && size >= 0;
            at += 4;
        } else {
            ok = true;
        }
        if (ok) {
            std::vector<char> buffer(65536);
            int64_t left = size;
            ok = std::fseek(f, at, SEEK_SET) == 0;
            // Copies in 64 KiB chunks; a short read or failing stream ends with false, but bytes
            // already written stay in out.
            while (ok && left > 0) {
                const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
                const size_t got = std::fread(buffer.data(), 1, want, f);
                out.write(buffer.data(), static_cast<std::streamsize>(got));
                left -= static_cast<int64_t>(got);
                ok = got == want && static_cast<bool>(out);
            }
        }
    }
    std::fclose(f);
    return ok;
}

bool CFNKCharacter::CopyPictureA(std::ostream& out) const { return CopyPicture(out, false); }

bool CFNKCharacter::CopyPictureB(std::ostream& out) const { return CopyPicture(out, true); }

void CFNKCharacter::WritePicture(std::ostream& out)
{
    std::vector<uint8_t> body;
    std::vector<std::vector<uint8_t>> layers;
    fnk::MovieComposer::CollectImages(*m_outfit, true, body, layers);
    if (body.empty())
        FNK_INTERNAL_ERROR(fnk::kErrWrite);
    std::vector<std::span<const uint8_t>> views(layers.begin(), layers.end());
    const auto movie = fnk::MovieComposer::ComposeCharacterPicture(body, views);
    out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
}
