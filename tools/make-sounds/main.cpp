// make-sounds: synthesises the game's sound clips (two looping tunes and the effects) and writes
// them as mono Ogg Vorbis files, then reads every file back and prints its length, peak and, for
// the loops, the jump at the seam, failing when a clip is too loud or a loop clicks.
//
// Everything is computed from fixed note lists and fixed noise seeds, so the sound is the same on
// every run (the Ogg container's stream serial number is random, so the bytes are not).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <random>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

// The engine mixes at 48 kHz: a clip at that rate is not resampled at load, so the filter's edges
// cannot put a step into a loop's seam.
constexpr int RATE = 48000;
// -3 dBFS, leaving room for the encoder's overshoot.
constexpr double TARGET_PEAK = 0.68;
constexpr double MAX_PEAK = 0.75;
constexpr double TWO_PI = 2 * std::numbers::pi;

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Samples of one clip. A loop wraps whatever sounds past its end around to its start, so that a
// note ringing over the seam goes on in the first bar and the last sample leads into the first.
class Track {
public:
    Track(double seconds, bool loop)
        : m_samples(static_cast<std::size_t>(std::lround(seconds * RATE)), 0.0), m_loop(loop) {}

    void Add(long index, double value) {
        const long size = static_cast<long>(m_samples.size());
        if (m_loop) {
            m_samples[static_cast<std::size_t>(((index % size) + size) % size)] += value;
        } else if (index >= 0 && index < size) {
            m_samples[static_cast<std::size_t>(index)] += value;
        }
    }

    // Renders `voice(t)` for `seconds` from `start`, t being the time since `start`.
    void Render(double start, double seconds, const std::function<double(double)>& voice) {
        const long first = std::lround(start * RATE);
        const long count = std::lround(seconds * RATE);
        for (long i = 0; i < count; ++i) {
            Add(first + i, voice(static_cast<double>(i) / RATE));
        }
    }

    bool Loop() const { return m_loop; }
    std::vector<double>& Samples() { return m_samples; }

private:
    std::vector<double> m_samples;
    bool m_loop;
};

struct Adsr {
    double attack;
    double decay;
    double sustain;
    double release;

    // Level at `t` of a note held for `held` seconds; the release starts from wherever the note
    // was, so a short note does not jump.
    double At(double t, double held) const {
        auto level = [this](double u) {
            if (u < attack) {
                return u / attack;
            }
            if (u < attack + decay) {
                return 1.0 - (1.0 - sustain) * (u - attack) / decay;
            }
            return sustain;
        };
        if (t < held) {
            return level(t);
        }
        return t < held + release ? level(held) * (1.0 - (t - held) / release) : 0.0;
    }
};

enum class Wave { Sine, Triangle };

double Oscillator(Wave wave, double cycles) {
    const double phase = cycles - std::floor(cycles);
    if (wave == Wave::Sine) {
        return std::sin(TWO_PI * phase);
    }
    return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
}

// A tone of two oscillators a few cents apart, which makes it sound less synthetic.
void Tone(Track& track, double start, int midi, double held, const Adsr& envelope, double gain,
          Wave wave, double detuneCents = 4) {
    const double hz = NoteHz(midi);
    const double spread = std::pow(2.0, detuneCents / 1200.0);
    track.Render(start, held + envelope.release, [=](double t) {
        const double body =
            0.5 * (Oscillator(wave, hz * spread * t) + Oscillator(wave, hz / spread * t));
        return gain * envelope.At(t, held) * body;
    });
}

struct Partial {
    double ratio;
    double level;
    double decay; // seconds for the partial to fall to 1/e
};

// Struck sounds: sine partials, each fading at its own rate after a few milliseconds' attack.
void Struck(Track& track, double start, double hz, double seconds, double gain,
            const std::vector<Partial>& partials) {
    track.Render(start, seconds, [=](double t) {
        double sum = 0;
        for (const Partial& p : partials) {
            sum += p.level * std::exp(-t / p.decay) * std::sin(TWO_PI * hz * p.ratio * t);
        }
        return gain * std::min(1.0, t / 0.003) * sum;
    });
}

// White noise in [-1, 1] from a fixed seed; the conversion is written out because the standard
// distributions may differ between library versions.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_engine(seed) {}
    double Next() { return static_cast<double>(m_engine()) / 2147483647.5 - 1.0; }

private:
    std::mt19937 m_engine;
};

// A noise burst through a one-pole low-pass (`cutoffHz`), minus its own low-passed copy below
// `lowHz` when that is set, fading out over `decay` seconds.
void NoiseBurst(Track& track, Noise& noise, double start, double seconds, double gain,
                double cutoffHz, double lowHz, double decay) {
    const double a = 1.0 - std::exp(-TWO_PI * cutoffHz / RATE);
    const double b = lowHz > 0 ? 1.0 - std::exp(-TWO_PI * lowHz / RATE) : 0.0;
    double low = 0;
    double lower = 0;
    track.Render(start, seconds, [&](double t) {
        low += a * (noise.Next() - low);
        lower += b * (low - lower);
        const double fadeOut = std::min(1.0, (seconds - t) / 0.005);
        return gain * std::min(1.0, t / 0.001) * std::exp(-t / decay) * fadeOut * (low - lower);
    });
}

// A soft kick: a sine whose pitch falls from 120 Hz towards 50 Hz.
void Kick(Track& track, double start, double gain) {
    track.Render(start, 0.25, [=](double t) {
        const double cycles = 50 * t + 70 * 0.03 * (1 - std::exp(-t / 0.03));
        return gain * std::min(1.0, t / 0.002) * std::exp(-t / 0.07) * std::sin(TWO_PI * cycles);
    });
}

// A sine gliding exponentially from `fromHz` to `toHz` under a given envelope.
void Glide(Track& track, double start, double seconds, double fromHz, double toHz, double gain,
           const std::function<double(double)>& envelope) {
    const double k = std::log(toHz / fromHz) / seconds;
    track.Render(start, seconds, [=](double t) {
        const double cycles = fromHz * (std::exp(k * t) - 1) / k;
        return gain * envelope(t) * std::sin(TWO_PI * cycles);
    });
}

struct Note {
    int midi; // 0 is a rest
    double beats;
};

// Plays notes one after the other from `startBeat`; each sounds for `legato` of its length.
void Line(Track& track, double beatSeconds, double startBeat, const std::vector<Note>& notes,
          const Adsr& envelope, double gain, Wave wave, double legato) {
    double beat = startBeat;
    for (const Note& note : notes) {
        if (note.midi != 0) {
            Tone(track, beat * beatSeconds, note.midi, note.beats * beatSeconds * legato, envelope,
                 gain, wave);
        }
        beat += note.beats;
    }
}

// Calm waltz in C major at 100 bpm: four bars of 3/4 over C, Am, F, G; the last bar's D leads
// back into the first bar's E.
Track MenuMusic() {
    constexpr double beat = 60.0 / 100;
    Track track(12 * beat, true);
    Line(track, beat, 0,
         {{76, 1},
          {74, 0.5},
          {76, 0.5},
          {79, 1},
          {81, 1},
          {79, 1},
          {76, 1},
          {77, 1},
          {76, 0.5},
          {77, 0.5},
          {81, 1},
          {79, 2},
          {74, 1}},
         {0.02, 0.25, 0.55, 0.3}, 0.30, Wave::Sine, 0.9);
    const int roots[] = {48, 45, 41, 43};
    const std::vector<std::vector<int>> chords = {
        {60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}};
    Noise noise(1001);
    for (int bar = 0; bar < 4; ++bar) {
        const double start = bar * 3 * beat;
        Tone(track, start, roots[bar], 2.6 * beat, {0.01, 0.4, 0.5, 0.3}, 0.32, Wave::Triangle, 2);
        for (int b = 1; b < 3; ++b) {
            for (int midi : chords[static_cast<std::size_t>(bar)]) {
                Tone(track, start + b * beat, midi, 0.35 * beat, {0.01, 0.1, 0.4, 0.15}, 0.06,
                     Wave::Sine);
            }
            NoiseBurst(track, noise, start + b * beat, 0.06, 0.05, 9000, 4000, 0.02);
        }
        Kick(track, start, 0.25);
    }
    return track;
}

// Livelier tune in C major at 128 bpm: four bars of 4/4 over C, G, Am, F with an eighth-note lead,
// an octave-jumping bass, chord stabs on the off-beats and a light kit.
Track GameMusic() {
    constexpr double beat = 60.0 / 128;
    Track track(16 * beat, true);
    const double e = 0.5; // an eighth, in beats
    Line(track, beat, 0, {{76, e}, {79, e}, {84, 2 * e}, {79, e}, {76, e},     {79, 2 * e},
                          {74, e}, {79, e}, {83, 2 * e}, {81, e}, {79, e},     {74, 2 * e},
                          {72, e}, {76, e}, {81, 2 * e}, {79, e}, {76, e},     {84, 2 * e},
                          {81, e}, {84, e}, {81, e},     {79, e}, {77, 2 * e}, {74, 2 * e}},
         {0.005, 0.08, 0.5, 0.08}, 0.28, Wave::Triangle, 0.8);
    const int roots[] = {48, 43, 45, 41};
    const std::vector<std::vector<int>> chords = {
        {64, 67, 72}, {62, 67, 71}, {64, 69, 72}, {65, 69, 72}};
    Noise noise(2002);
    for (int bar = 0; bar < 4; ++bar) {
        const double start = bar * 4 * beat;
        for (int step = 0; step < 8; ++step) {
            const double at = start + step * e * beat;
            Tone(track, at, roots[bar] + (step % 2 == 0 ? 0 : 12), 0.7 * e * beat,
                 {0.005, 0.08, 0.6, 0.06}, 0.26, Wave::Triangle, 2);
            if (step % 2 == 1) {
                for (int midi : chords[static_cast<std::size_t>(bar)]) {
                    Tone(track, at, midi, 0.3 * e * beat, {0.005, 0.05, 0.4, 0.08}, 0.035,
                         Wave::Sine);
                }
                NoiseBurst(track, noise, at, 0.04, 0.06, 10000, 5000, 0.012);
            }
        }
        Kick(track, start, 0.45);
        Kick(track, start + 2 * beat, 0.45);
        NoiseBurst(track, noise, start + beat, 0.15, 0.22, 5000, 300, 0.05);
        NoiseBurst(track, noise, start + 3 * beat, 0.15, 0.22, 5000, 300, 0.05);
    }
    return track;
}

// A soft pop: a falling sine with a short decay and a touch of noise at its start.
Track Button() {
    Track track(0.08, false);
    Glide(track, 0, 0.08, 900, 450, 1.0,
          [](double t) { return std::min(1.0, t / 0.0015) * std::exp(-t / 0.018); });
    Noise noise(3003);
    NoiseBurst(track, noise, 0, 0.01, 0.15, 6000, 500, 0.002);
    return track;
}

const std::vector<Partial> BELL = {
    {1.0, 1.0, 0.30}, {2.0, 0.45, 0.18}, {3.0, 0.2, 0.10}, {4.2, 0.1, 0.06}};

// A bright rising arpeggio, C E G C E, its last note ringing.
Track Play() {
    Track track(0.7, false);
    const int notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) {
        const double seconds = 0.7 - i * 0.07;
        Struck(track, i * 0.07, NoteHz(notes[i]), seconds, i == 4 ? 0.9 : 0.6, BELL);
    }
    return track;
}

// Three plings for matches, picked at random: a different pitch and colour each.
Track Match(int variant) {
    Track track(0.3, false);
    switch (variant) {
    case 1: // round: the fundamental and a soft octave
        Struck(track, 0, NoteHz(84), 0.3, 1.0, {{1.0, 1.0, 0.08}, {2.0, 0.3, 0.04}});
        break;
    case 2: // hollow: odd partials, as a triangle
        Struck(track, 0, NoteHz(88), 0.3, 1.0,
               {{1.0, 1.0, 0.08}, {3.0, 0.11, 0.04}, {5.0, 0.04, 0.02}});
        break;
    default: // glassy: an inharmonic partial over the fundamental
        Struck(track, 0, NoteHz(91), 0.3, 1.0, {{1.0, 1.0, 0.07}, {2.76, 0.25, 0.03}});
        break;
    }
    return track;
}

// A quick upward blip over a breath of filtered noise.
Track Swap() {
    Track track(0.2, false);
    auto swell = [](double t) { return std::pow(std::sin(std::numbers::pi * t / 0.2), 2); };
    Glide(track, 0, 0.2, 500, 1100, 0.6, swell);
    Noise noise(4004);
    const double a = 1.0 - std::exp(-TWO_PI * 2500.0 / RATE);
    double low = 0;
    track.Render(0, 0.2, [&](double t) {
        low += a * (noise.Next() - low);
        return 0.5 * swell(t) * low;
    });
    return track;
}

// A bell whose pitch the game raises with the combo, so it starts low enough to climb.
Track Combo() {
    Track track(0.45, false);
    Struck(track, 0, NoteHz(76), 0.45, 1.0,
           {{1.0, 1.0, 0.16}, {2.0, 0.5, 0.10}, {2.76, 0.3, 0.07}, {5.4, 0.12, 0.04}});
    return track;
}

// The intro's own jingle, timed to its pictures: a soft chord from the first moment, a pling as
// each column of gems lands, the match's chime and a bright chord under the title that rings on
// through the intro's fade-out.
Track Vinheta() {
    Track track(3.3, false);
    for (int midi : {60, 64, 67}) {
        Tone(track, 0, midi, 1.6, {0.04, 0.5, 0.6, 0.4}, 0.16, Wave::Sine);
    }
    const int columns[] = {72, 74, 76, 79, 81};
    for (int column = 0; column < 5; ++column) {
        // The column's lowest gem lands first, 0.17 s after the column starts to fall.
        Struck(track, 0.17 + column * 0.12, NoteHz(columns[column]), 0.5, 0.55,
               {{1.0, 1.0, 0.09}, {2.0, 0.3, 0.05}});
    }
    Struck(track, 1.75, NoteHz(84), 0.6, 0.55, BELL);
    Struck(track, 1.83, NoteHz(88), 0.6, 0.45, BELL);
    for (int midi : {72, 76, 79, 84}) {
        Struck(track, 2.2, NoteHz(midi), 1.1, 0.3, BELL);
    }
    Tone(track, 2.2, 48, 0.6, {0.01, 0.3, 0.5, 0.4}, 0.35, Wave::Triangle, 2);
    return track;
}

// The sponsored video's own tune, nothing like the game's: a bouncy two-bar marimba loop in F
// major at 120 bpm over a plucked bass.
Track Ad() {
    constexpr double beat = 0.5;
    Track track(8 * beat, true);
    const std::vector<Partial> marimba = {{1.0, 1.0, 0.12}, {4.0, 0.25, 0.03}, {10.0, 0.05, 0.01}};
    const int melody[] = {77, 81, 84, 81, 79, 82, 86, 82, 81, 84, 89, 84, 82, 79, 76, 79};
    for (int step = 0; step < 16; ++step) {
        Struck(track, step * beat / 2, NoteHz(melody[step]), 0.4, 0.5, marimba);
    }
    const int bass[] = {41, 46, 41, 48};
    for (int i = 0; i < 4; ++i) {
        Tone(track, i * 2 * beat, bass[i], 0.8 * beat, {0.005, 0.15, 0.4, 0.1}, 0.45,
             Wave::Triangle, 2);
    }
    return track;
}

// Scales to the target peak; an effect's last 10 ms fade out so that it ends on silence.
std::vector<float> Finish(Track& track) {
    auto& samples = track.Samples();
    if (!track.Loop()) {
        const std::size_t fade = std::min<std::size_t>(samples.size(), RATE / 100);
        for (std::size_t i = 0; i < fade; ++i) {
            samples[samples.size() - 1 - i] *= static_cast<double>(i) / fade;
        }
    }
    double peak = 0;
    for (double s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    std::vector<float> out;
    out.reserve(samples.size());
    for (double s : samples) {
        out.push_back(static_cast<float>(peak > 0 ? s * TARGET_PEAK / peak : s));
    }
    return out;
}

bool Write(const std::filesystem::path& file, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* sound = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (sound == nullptr) {
        std::fprintf(stderr, "make-sounds: cannot write %s: %s\n", file.string().c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    // Low quality is plenty for these simple tones and keeps the files small.
    double quality = 0.3;
    sf_command(sound, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    const auto frames = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_float(sound, samples.data(), frames) == frames;
    if (!written) {
        std::fprintf(stderr, "make-sounds: writing %s failed: %s\n", file.string().c_str(),
                     sf_strerror(sound));
    }
    return sf_close(sound) == 0 && written;
}

// Reads the file back as a player would and checks what the ear would notice.
bool Check(const std::filesystem::path& file, bool loop) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.string().c_str(), SFM_READ, &info);
    if (sound == nullptr) {
        std::fprintf(stderr, "make-sounds: cannot read back %s: %s\n", file.string().c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    const sf_count_t got = sf_readf_float(sound, samples.data(), info.frames);
    sf_close(sound);
    if (got != info.frames || samples.empty()) {
        std::fprintf(stderr, "make-sounds: %s reads back short\n", file.string().c_str());
        return false;
    }
    float peak = 0;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    std::vector<float> steps;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        steps.push_back(std::fabs(samples[i] - samples[i - 1]));
    }
    std::sort(steps.begin(), steps.end());
    const float typical = steps[steps.size() * 99 / 100];
    const float seam = std::fabs(samples.front() - samples.back());
    std::printf("%-10s %7.1f KB %6.3f s  peak %.3f (%5.1f dBFS)", file.stem().string().c_str(),
                static_cast<double>(std::filesystem::file_size(file)) / 1024,
                static_cast<double>(info.frames) / info.samplerate, static_cast<double>(peak),
                20 * std::log10(static_cast<double>(peak)));
    if (loop) {
        std::printf("  seam %.4f (99th percentile step %.4f, largest %.4f)",
                    static_cast<double>(seam), static_cast<double>(typical),
                    static_cast<double>(steps.back()));
    }
    std::printf("\n");
    bool good = true;
    if (peak > MAX_PEAK) {
        std::fprintf(stderr, "make-sounds: %s peaks at %.3f, above %.2f\n", file.string().c_str(),
                     static_cast<double>(peak), MAX_PEAK);
        good = false;
    }
    if (loop && seam > typical) {
        std::fprintf(stderr, "make-sounds: %s clicks at its seam: a jump of %.4f\n",
                     file.string().c_str(), static_cast<double>(seam));
        good = false;
    }
    return good;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("Synthesises the game's sound clips into DIR as mono Ogg Vorbis files and "
                 "prints each one's size, length and peak.");
    std::filesystem::path directory;
    app.add_option("DIR", directory, "where the clips go (assets/Audio/Clips)")->required();
    CLI11_PARSE(app, argc, argv);

    struct Clip {
        const char* name;
        std::function<Track()> make;
    };
    const Clip clips[] = {
        {"MenuMusic", MenuMusic},
        {"GameMusic", GameMusic},
        {"Button", Button},
        {"Play", Play},
        {"Match1", [] { return Match(1); }},
        {"Match2", [] { return Match(2); }},
        {"Match3", [] { return Match(3); }},
        {"Swap", Swap},
        {"Combo", Combo},
        {"Vinheta", Vinheta},
        {"Ad", Ad},
    };
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "make-sounds: cannot make %s: %s\n", directory.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    bool good = true;
    for (const Clip& clip : clips) {
        Track track = clip.make();
        const auto file = directory / (std::string(clip.name) + ".ogg");
        good = Write(file, Finish(track)) && Check(file, track.Loop()) && good;
    }
    return good ? 0 : 1;
}
