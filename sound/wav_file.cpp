/*
 * Loads a PCM WAV file through libsndfile, keeping the sample bytes as stored instead of
 * converting them. The constructor checks existence, header, encoding and size in turn and throws
 * at the first failure, so a constructed WavFile holds all the frames its header announces.
 */
#include "sound/wav_file.h"

#include <sndfile.h>

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <memory>

#include "core/errors.h"

namespace tarvel::sound {
namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Bytes per sample of the PCM encodings a WAV file holds; 0 for any other encoding.
int pcm_width(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_PCM_32:
            return 4;
        default:
            return 0;
    }
}

std::string unreadable(const QString& file_name, const std::string& reason) {
    return "Cannot read the sound file " + file_name.toStdString() + ": " + reason;
}

}  // namespace

WavFile::WavFile(const QString& file_name) : file_name_(file_name) {
    if (!QFileInfo(file_name).isFile()) {
        throw FileNotFoundError(unreadable(file_name, "no such file"));
    }
    SF_INFO info{};
    // Closes the file on each way out, including the throws below.
    std::unique_ptr<SNDFILE, SndfileCloser> file(
        sf_open(QFile::encodeName(file_name).constData(), SFM_READ, &info));
    if (!file) {
        throw ValueError(unreadable(file_name, sf_strerror(nullptr)));
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    width_ = pcm_width(info.format);
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || width_ == 0 ||
        info.samplerate <= 0 || info.channels <= 0) {
        throw ValueError(unreadable(file_name, "not an uncompressed PCM WAV file"));
    }
    channels_ = info.channels;
    rate_ = info.samplerate;
    frames_ = info.frames;
    const qint64 bytes = frames_ * channels_ * width_;
    // The size must fit the int given to resize: 16-bit stereo at 44100 frames per second takes
    // 176400 bytes a second and reaches the limit after about 3.4 hours.
    if (bytes > std::numeric_limits<int>::max()) {
        throw ValueError(unreadable(file_name, "the sound is too long"));
    }
    data_.resize(static_cast<int>(bytes));
    // sf_read_raw counts bytes, not frames, so its result compares directly with the buffer size.
    const sf_count_t read = sf_read_raw(file.get(), data_.data(), data_.size());
    if (read != data_.size()) {
        throw ValueError(unreadable(file_name, "the sound data is truncated"));
    }
}

}  // namespace tarvel::sound
