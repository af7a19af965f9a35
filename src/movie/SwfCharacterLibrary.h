#pragma once
// The dictionary of a movie: every character defined in it, parsed once,
// and the main timeline as frame commands. A definition that cannot be
// parsed is left out with a warning; the rest of the movie still plays.

#include "SwfCharacters.h"
#include "SwfMovie.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fnk::swf {

class SwfCharacterLibrary {
public:
    /// Reads the file and builds its dictionary. Throws SwfParseError when
    /// the file is not a usable SWF at all.
    static std::shared_ptr<const SwfCharacterLibrary> Load(std::span<const uint8_t> file);

    explicit SwfCharacterLibrary(SwfMovie movie);

    const SwfMovie& Movie() const { return m_movie; }
    const SwfHeader& Header() const { return m_movie.Header(); }
    /// The first SetBackgroundColor of the main timeline, white when none.
    Rgba Background() const { return m_background; }
    bool HasBackground() const { return m_hasBackground; }
    const Character* Find(uint16_t id) const;
    const std::map<uint16_t, Character>& Characters() const { return m_characters; }
    const Timeline& Root() const { return m_root; }
    std::span<const uint8_t> ActionBytes(const ActionCommand& a) const;
    /// The decoded bitmap memory of this movie, bounded by
    /// kMaxDecodedBitmapBytes.
    const BitmapMemory& DecodedBitmaps() const { return *m_bitmapMemory; }
    /// The same memory, for bitmaps that scripts make while the movie plays.
    std::shared_ptr<BitmapMemory> SharedBitmapMemory() const { return m_bitmapMemory; }

    /// Character exported under a name (ExportAssets), or 0.
    uint16_t ExportedId(const std::string& name) const
    {
        auto it = m_exports.find(name);
        return it == m_exports.end() ? 0 : it->second;
    }
    /// Definitions left out, with what was wrong (for movie-info).
    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    void ReadTimeline(const std::vector<SwfTag>& tags, Timeline& timeline, uint16_t declaredFrames, int nesting);
    void ReadDefinition(const SwfTag& tag, int nesting);
    void Warn(const SwfTag& tag, const std::string& what);
    void AddCharacter(uint16_t id, Character c);

    SwfMovie m_movie;
    std::map<uint16_t, Character> m_characters;
    Timeline m_root;
    std::shared_ptr<const std::vector<uint8_t>> m_jpegTables;
    std::shared_ptr<BitmapMemory> m_bitmapMemory = std::make_shared<BitmapMemory>(kMaxDecodedBitmapBytes);
    Rgba m_background{255, 255, 255, 255};
    bool m_hasBackground = false;
    std::vector<std::string> m_warnings;
    std::map<std::string, uint16_t> m_exports;
};

} // namespace fnk::swf
