#pragma once
// Short chimes for the windows' buttons, synthesised as 16-bit mono PCM
// WAV files: each note is a few sine partials (a soft bell) under an
// attack-decay envelope, and a sound is a small melody of such notes.

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct Note {
    double startSeconds = 0;
    double frequency = 440;
    double seconds = 0.25;
    double volume = 0.5;
};

class SoundSynth {
public:
    static constexpr int kSampleRate = 22050;

    /// The WAV file of the notes mixed together.
    static std::vector<uint8_t> Render(const std::vector<Note>& notes);
    /// The sound of a window file name ("common_tab_button.wav"); empty
    /// when the name is not one of the ten the windows play.
    static std::vector<Note> Melody(const std::string& fileName);
    /// The ten file names.
    static const std::vector<std::string>& FileNames();
};

} // namespace content
