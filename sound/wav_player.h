#pragma once

// Plays sounds registered by name. On Linux every sound is a child `aplay` process (started
// with an argument list, never through a shell); on Windows the system's PlaySound plays it.
// A non-waiting player returns at once; its finished children are reaped from the event loop.
// Used from one thread, the GUI thread in the program.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

#include "sound/wav_file.h"

namespace tarvel::sound {

class WavPlayer : public QObject {
    Q_OBJECT

  public:
    // An empty device or a channel count of 0 counts as absent, as in the setters.
    explicit WavPlayer(bool wait = true, std::optional<QString> device = std::nullopt,
                       std::optional<int> channels = std::nullopt, QObject* parent = nullptr);
    ~WavPlayer() override;

    // Loads the file and registers it under the name, replacing an earlier sound of that
    // name. Loading errors reach the caller and leave the sounds unchanged.
    void add_sound(const QString& file_name, const QString& sound_name);
    // Does nothing while muted. KeyError for an unknown name; OSError when aplay cannot be
    // started; RuntimeError when the system refuses the sound (Windows).
    void play(const QString& sound_name);

    void set_device(const std::optional<QString>& device);
    void remove_device();
    void set_channels(std::optional<int> channels);
    void remove_channels();
    void set_mute(bool state = true);
    bool is_mute() const { return mute_; }
    // Waits for playback threads; neither back end built here starts any, and sounds are
    // never interrupted.
    void stop();
    // Plays the silent "void.wav" of this component: false when the system refuses it.
    bool check_sound_available();

    bool wait() const { return wait_; }
    const std::optional<QString>& device() const { return device_; }
    const std::optional<int>& channels() const { return channels_; }
    const std::map<QString, WavFile>& sounds() const { return sounds_; }

    // The arguments given to aplay (after its name) for a sound file.
    QStringList aplay_arguments(const QString& file_name) const;

  Q_SIGNALS:
    // A started player ended in failure (no sound card, a busy or missing device): what it
    // said about it. Sent for a non-waiting play once the player has ended.
    void playback_failed(const QString& reason);

  private:
    void play_file(const WavFile& sound);
    void report_if_failed(QProcess& process, int exit_code, int exit_status);

    std::map<QString, WavFile> sounds_;
    bool wait_;
    std::optional<QString> device_;
    std::optional<int> channels_;
    bool mute_ = false;
};

}  // namespace tarvel::sound
