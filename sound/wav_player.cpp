/*
 * Keeps loaded sounds by name and plays one through the back end that the platform macros select.
 * play looks up what add_sound registered and hands it to play_file; the device and channel
 * settings reach only the aplay arguments on Linux. A sound that cannot be started throws from
 * play, while an aplay that starts and then fails is reported through playback_failed. Without
 * waiting, that report and the freeing of the process need a running event loop.
 */
#include "sound/wav_player.h"

#include <QProcess>

#include "core/errors.h"
#include "core/program_dir.h"

#ifdef Q_OS_WIN
// mmsystem.h needs the types of windows.h, so it comes second.
#include <windows.h>

#include <mmsystem.h>
#endif

namespace tarvel::sound {
namespace {

// Registered by check_sound_available; not a name the program's sounds use.
const QString VOID_SOUND = QStringLiteral("<void>");

}  // namespace

WavPlayer::WavPlayer(bool wait, std::optional<QString> device, std::optional<int> channels,
                     QObject* parent)
    : QObject(parent), wait_(wait) {
    set_device(device);
    set_channels(channels);
}

WavPlayer::~WavPlayer() {
    // Sounds still playing end with the player, without Qt's warning about running children.
    for (QProcess* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Disconnecting first keeps the finished handler from running inside waitForFinished,
        // where it would report the kill as a crash. The QObject destructor deletes the children
        // afterwards.
        process->disconnect(this);
        process->kill();
        process->waitForFinished();
    }
}

void WavPlayer::add_sound(const QString& file_name, const QString& sound_name) {
    WavFile sound(file_name);
    sounds_.insert_or_assign(sound_name, std::move(sound));
}

void WavPlayer::play(const QString& sound_name) {
    // Tested before the lookup, so an unknown name raises KeyError only when not muted.
    if (mute_) {
        return;
    }
    const auto found = sounds_.find(sound_name);
    if (found == sounds_.end()) {
        throw KeyError("No sound is registered as " + sound_name.toStdString());
    }
    play_file(found->second);
}

void WavPlayer::set_device(const std::optional<QString>& device) {
    if (device && !device->isEmpty()) {
        device_ = device;
    } else {
        // No value rather than an empty string, since aplay_arguments tests presence alone and
        // would otherwise pass an empty --device.
        device_.reset();
    }
}

void WavPlayer::remove_device() {
    device_.reset();
}

void WavPlayer::set_channels(std::optional<int> channels) {
    if (channels && *channels != 0) {
        channels_ = channels;
    } else {
        channels_.reset();
    }
}

void WavPlayer::remove_channels() {
    channels_.reset();
}

void WavPlayer::set_mute(bool state) {
    mute_ = state;
}

void WavPlayer::stop() {}

bool WavPlayer::check_sound_available() {
    // Muted, the silence is still registered (a missing file is an error) but not played.
    add_sound(core::runtime_path(QStringLiteral("sound/void.wav")), VOID_SOUND);
    // True means that play raised no RuntimeError, not that anything was heard: on Linux an aplay
    // that fails after starting only emits playback_failed.
    try {
        play(VOID_SOUND);
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

// Device hw:1, 2 channels and a.wav give --device hw:1 --channels 2 a.wav, each a separate list
// element, so a file name with spaces stays whole.
QStringList WavPlayer::aplay_arguments(const QString& file_name) const {
    QStringList arguments;
    if (device_) {
        arguments << QStringLiteral("--device") << *device_;
    }
    if (channels_) {
        arguments << QStringLiteral("--channels") << QString::number(*channels_);
    }
    arguments << file_name;
    return arguments;
}

#if defined(Q_OS_LINUX)

void WavPlayer::play_file(const WavFile& sound) {
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Standard error is kept: it says why a player failed.
    process->start(QStringLiteral("aplay"), aplay_arguments(sound.file_name()));
    if (!process->waitForStarted()) {
        const std::string reason = process->errorString().toStdString();
        delete process;
        throw OSError("Cannot start aplay: " + reason);
    }
    // The -1 lifts the default time limit, so a long sound is not cut short by the delete. A
    // failure is signalled before play returns.
    if (wait_) {
        process->waitForFinished(-1);
        report_if_failed(*process, process->exitCode(), process->exitStatus());
        delete process;
        return;
    }
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int exit_code, QProcess::ExitStatus exit_status) {
                report_if_failed(*process, exit_code, exit_status);
                process->deleteLater();
            });
}

void WavPlayer::report_if_failed(QProcess& process, int exit_code, int exit_status) {
    if (exit_status == QProcess::NormalExit && exit_code == 0) {
        return;
    }
    QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // Only the first line is kept. Without a newline indexOf gives -1, and left(-1) returns the
    // whole string.
    said = said.left(said.indexOf(QLatin1Char('\n')));
    const QString how = exit_status == QProcess::NormalExit
                            ? QStringLiteral("aplay ended with status %1").arg(exit_code)
                            : QStringLiteral("aplay crashed");
    Q_EMIT playback_failed(said.isEmpty() ? how : how + QStringLiteral(": ") + said);
}

#elif defined(Q_OS_WIN)

void WavPlayer::play_file(const WavFile& sound) {
    // With SND_NOSTOP a sound already playing is not cut off; PlaySound returns false for the new
    // one, which becomes the RuntimeError below.
    const DWORD flags = SND_NOSTOP | (wait_ ? 0 : SND_ASYNC);
    const std::wstring name = sound.file_name().toStdWString();
    if (!PlaySoundW(name.c_str(), nullptr, flags)) {
        throw RuntimeError("The system could not play " + sound.file_name().toStdString());
    }
}

#else

void WavPlayer::play_file(const WavFile&) {
    throw NotImplementedError("Sound playback is not built for this platform");
}

#endif

}  // namespace tarvel::sound
