#pragma once

// Sound files written for a test with libsndfile.

#include <sndfile.h>

#include <QFile>
#include <QString>
#include <vector>

namespace tarvel::test {

// Writes `frames` frames of a ramp in the given libsndfile format; false on failure.
inline bool write_sound(const QString& path, int format, int channels, int rate, int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    std::vector<short> samples(static_cast<std::size_t>(frames) * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<short>(i * 37 - 9000);
    }
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

inline bool write_pcm16(const QString& path, int frames = 100) {
    return write_sound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, frames);
}

}  // namespace tarvel::test
