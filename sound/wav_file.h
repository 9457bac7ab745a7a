#pragma once

// One sound loaded whole from an uncompressed PCM WAV file. The player's command-line and
// system back ends play it from file_name; the parameters and frames describe what it holds.

#include <QByteArray>
#include <QString>

namespace tarvel::sound {

class WavFile {
  public:
    // FileNotFoundError for a missing file; ValueError for anything but a PCM WAV file.
    explicit WavFile(const QString& file_name);

    const QString& file_name() const { return file_name_; }
    int width() const { return width_; }  // bytes per sample
    int channels() const { return channels_; }
    int rate() const { return rate_; }  // frames per second
    qint64 frames() const { return frames_; }
    const QByteArray& data() const { return data_; }  // all frames, as stored
    double duration() const { return static_cast<double>(frames_) / rate_; }  // seconds

  private:
    QString file_name_;
    int width_ = 0;
    int channels_ = 0;
    int rate_ = 0;
    qint64 frames_ = 0;
    QByteArray data_;
};

}  // namespace tarvel::sound
