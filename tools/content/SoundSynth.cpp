/*
 * Synthesises short bell-like chimes for the files named in FileNames and writes them as 16-bit
 * mono PCM WAV bytes. Melody looks up a file's notes. Render sums every note into one sample
 * buffer and then writes the RIFF header and the samples.
 */
#include "SoundSynth.h"

#include "ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Equal-tempered pitch of a note number (69 = A4).
double Pitch(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Note 72 gives 440 * 2^(3/12), about 523.25 Hz.
Note N(double at, int midi, double seconds, double volume = 0.45) { return {at, Pitch(midi), seconds, volume}; }

} // namespace

const std::vector<std::string>& SoundSynth::FileNames()
{
    static const std::vector<std::string> names{
        "calendar_diary_button.wav",   "calendar_message_button.wav", "calendar_file_button.wav",
        "closet_item_table.wav",       "closet_trash_in_button.wav",  "closet_trash_out_button.wav",
        "common_tab_button.wav",       "diary_animation_s_button.wav", "diary_animation_e_button.wav",
        "diary_congratulations.wav",
    };
    return names;
}

std::vector<Note> SoundSynth::Melody(const std::string& fileName)
{
    static const std::map<std::string, std::vector<Note>> melodies{
        {"calendar_diary_button.wav", {N(0, 76, 0.22), N(0.09, 81, 0.3)}},
        {"calendar_message_button.wav", {N(0, 79, 0.18), N(0.08, 84, 0.18), N(0.16, 88, 0.3)}},
        {"calendar_file_button.wav", {N(0, 72, 0.2), N(0.1, 79, 0.2), N(0.2, 84, 0.35)}},
        {"closet_item_table.wav", {N(0, 84, 0.16, 0.35), N(0.06, 91, 0.22, 0.3)}},
        {"closet_trash_in_button.wav", {N(0, 79, 0.18), N(0.1, 72, 0.3)}},
        {"closet_trash_out_button.wav", {N(0, 72, 0.18), N(0.1, 79, 0.3)}},
        {"common_tab_button.wav", {N(0, 88, 0.14, 0.35)}},
        {"diary_animation_s_button.wav", {N(0, 72, 0.12), N(0.06, 76, 0.12), N(0.12, 79, 0.12), N(0.18, 84, 0.3)}},
        {"diary_animation_e_button.wav", {N(0, 84, 0.12), N(0.06, 79, 0.12), N(0.12, 76, 0.12), N(0.18, 72, 0.3)}},
        {"diary_congratulations.wav",
         {N(0, 72, 0.25), N(0.15, 76, 0.25), N(0.3, 79, 0.25), N(0.45, 84, 0.5), N(0.45, 76, 0.5, 0.25),
          N(0.75, 79, 0.2), N(0.9, 84, 0.8), N(0.9, 88, 0.8, 0.3)}},
    };
    auto it = melodies.find(fileName);
    // An unknown name gives no notes, which Render turns into 0.05 s of silence.
    return it == melodies.end() ? std::vector<Note>{} : it->second;
}

std::vector<uint8_t> SoundSynth::Render(const std::vector<Note>& notes)
{
    double end = 0;
    for (const auto& n : notes)
        end = std::max(end, n.startSeconds + n.seconds);
    // The last note of calendar_diary_button.wav ends at 0.09 + 0.3 = 0.39 s, so with the 0.05 s
    // tail the buffer holds 0.44 s.
    const size_t count = static_cast<size_t>(std::ceil((end + 0.05) * kSampleRate));
    std::vector<double> mix(count, 0.0);
    for (const auto& n : notes) {
        const size_t first = static_cast<size_t>(n.startSeconds * kSampleRate);
        const size_t length = static_cast<size_t>(n.seconds * kSampleRate);
        for (size_t i = 0; i < length && first + i < count; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // 5 ms attack, then an exponential fade that reaches silence at the end.
            const double attack = std::min(1.0, t / 0.005);
            // The linear factor brings the exponential fade to zero at the note's last sample, so
            // no note stops abruptly.
            const double fade = std::exp(-5.0 * t / n.seconds) * (1.0 - static_cast<double>(i) / length);
            // The tone is a fundamental, a second harmonic at 0.35 and a slightly sharp third
            // partial at 0.12. Dividing by 1.47, the sum of these weights, keeps each note's peak
            // within its volume.
            const double bell = std::sin(2 * kPi * n.frequency * t) + 0.35 * std::sin(2 * kPi * 2 * n.frequency * t) +
                                0.12 * std::sin(2 * kPi * 3.01 * n.frequency * t);
            // Overlapping notes add, so a chord can go past 1 before the clamp below.
            mix[first + i] += n.volume * attack * fade * bell / 1.47;
        }
    }
    fnk::ByteWriter w;
    const uint32_t dataBytes = static_cast<uint32_t>(count * 2);
    w.Text("RIFF");
    // The RIFF size counts everything after its own field: the 36 bytes of the WAVE tag, the fmt
    // chunk and the data header, plus the samples.
    w.U32LE(36 + dataBytes);
    w.Text("WAVEfmt ");
    w.U32LE(16);
    w.U16LE(1);  // PCM
    w.U16LE(1);  // mono
    w.U32LE(kSampleRate);
    w.U32LE(kSampleRate * 2);
    w.U16LE(2);
    w.U16LE(16);
    w.Text("data");
    w.U32LE(dataBytes);
    for (double v : mix) {
        // Scaling by 32000 keeps full-scale samples a little below the 16-bit limit.
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32000.0);
        w.U16LE(static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return w.Take();
}

} // namespace content
