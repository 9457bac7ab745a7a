// Writes the program's sounds as 16-bit mono PCM WAV files:
//   tarvel_generate_sounds <directory> <name.wav>...
// "1.wav" to "10.wav" are the score sounds, one per tenth of the score, each shorter than the
// 0.2 s between two score sounds and more urgent than the one before (higher, harsher, more
// pulses); "compare.wav" is a neutral beep, "test.wav" a soft rising two-note chime and
// "void.wav" a short silence.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 22050;
const double PI = std::acos(-1.0);

struct Note {
    double start;      // s
    double length;     // s
    double frequency;  // Hz
    double level;      // 0..1
    double harshness;  // weight of the odd harmonics, 0 for a sine
    double decay;      // exponential decay rate, 1/s (0 for none)
};

std::vector<double> render(const std::vector<Note>& notes, double length) {
    std::vector<double> samples(static_cast<std::size_t>(length * RATE), 0.0);
    for (const Note& n : notes) {
        const auto first = static_cast<std::size_t>(n.start * RATE);
        const auto count = static_cast<std::size_t>(n.length * RATE);
        for (std::size_t i = 0; i < count && first + i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / RATE;
            // Short fades keep the edges from clicking.
            const double edge = std::min({1.0, t / 0.004, (n.length - t) / 0.012});
            const double envelope = edge * std::exp(-n.decay * t);
            const double phase = 2.0 * PI * n.frequency * t;
            const double wave =
                std::sin(phase) + n.harshness * (std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5);
            samples[first + i] += n.level * envelope * wave / (1.0 + 0.53 * n.harshness);
        }
    }
    return samples;
}

// Score sound `level` of 1..10.
std::vector<double> score_sound(int level) {
    const double urgency = (level - 1) / 9.0;
    const double frequency = 440.0 * std::pow(2.0, urgency * 1.5);
    const int pulses = level <= 4 ? 1 : level <= 7 ? 2 : 3;
    const double slot = 0.18 / pulses;
    std::vector<Note> notes;
    for (int p = 0; p < pulses; ++p) {
        notes.push_back({p * slot, slot * 0.75, frequency, 0.35 + 0.35 * urgency, urgency, 0.0});
    }
    return render(notes, 0.18);
}

bool sound_named(const std::string& name, std::vector<double>& samples) {
    if (name == "void.wav") {
        samples.assign(RATE / 20, 0.0);
        return true;
    }
    if (name == "compare.wav") {
        samples = render({{0.0, 0.12, 660.0, 0.5, 0.0, 8.0}}, 0.12);
        return true;
    }
    if (name == "test.wav") {
        samples = render({{0.0, 0.09, 880.0, 0.45, 0.0, 6.0}, {0.08, 0.22, 1318.5, 0.45, 0.0, 9.0}},
                         0.30);
        return true;
    }
    for (int level = 1; level <= 10; ++level) {
        if (name == std::to_string(level) + ".wav") {
            samples = score_sound(level);
            return true;
        }
    }
    return false;
}

bool write_wav(const std::string& path, const std::vector<double>& samples) {
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    std::vector<short> pcm;
    pcm.reserve(samples.size());
    for (const double s : samples) {
        pcm.push_back(static_cast<short>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0)));
    }
    const bool written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size())) ==
                         static_cast<sf_count_t>(pcm.size());
    sf_close(file);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <directory> <name.wav>...\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::vector<double> samples;
        if (!sound_named(argv[i], samples)) {
            std::fprintf(stderr, "no such sound: %s\n", argv[i]);
            return 2;
        }
        if (!write_wav(directory + "/" + argv[i], samples)) {
            return 1;
        }
    }
    return 0;
}
