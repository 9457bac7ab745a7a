/*
 * Drives a WavPlayer against a fake aplay, so that nothing sounds and each started command can be
 * read back. The fixture puts the script first on PATH and writes two small sound files. A play
 * makes the script add its arguments to "calls", wait while "hold" exists and then write
 * "finished". The tests compare calls() with the expected argument lists, or use finished() to see
 * whether a play waited for the end. PATH and the program directory belong to the whole process,
 * so a change to either has to be undone for the tests that follow.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "core/errors.h"
#include "core/program_dir.h"
#include "sound/wav_player.h"
#include "tests/sound/wav_fixtures.h"
#include "tests/support/test_support.h"

namespace tarvel::sound {
namespace {

// A fake aplay, first on the search path, that records each call's arguments, a line each,
// and while a "hold" file exists keeps playing (for at most 20 s).
const char* FAKE_APLAY = R"sh(#!/bin/sh
here="$(dirname "$0")"
{ printf '%s\n' "$@"; echo "--end--"; } >> "$here/calls"
i=0
while [ -e "$here/hold" ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
echo finished >> "$here/finished"
exit 3
)sh";

// Waits up to about 10 s, 1000 rounds of 10 ms. qWait runs the event loop between checks, which a
// QProcess needs to notice that its child has ended. The condition is asked once more at the end,
// so the last wait counts too.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000 && !condition(); ++i) {
        QTest::qWait(10);
    }
    return condition();
}

class WavPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bin_.isValid() && sounds_.isValid());
        QFile script(bin_.filePath("aplay"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(FAKE_APLAY);
        script.close();
        // Without the execute bit the search along PATH would pass over the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        saved_path_ = qgetenv("PATH");
        // The old path stays behind the new entry because the script itself needs dirname and
        // sleep from it.
        qputenv("PATH", QFile::encodeName(bin_.path()) + ":" + saved_path_);
        ASSERT_TRUE(test::write_pcm16(first_));
        ASSERT_TRUE(test::write_pcm16(second_));
    }
    void TearDown() override { qputenv("PATH", saved_path_); }

    // The argument lists of all calls so far.
    std::vector<QStringList> calls() const {
        QFile file(bin_.filePath("calls"));
        std::vector<QStringList> result;
        // No file yet means that no call has been recorded, which is an empty result and not a
        // failure.
        if (!file.open(QIODevice::ReadOnly)) {
            return result;
        }
        QStringList current;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            // A call counts once its end mark is there. Arguments after the last mark belong to a
            // record still being written and are left out.
            if (line == "--end--") {
                result.push_back(current);
                current.clear();
            } else if (!line.isEmpty()) {
                current << line;
            }
        }
        return result;
    }
    // The script writes this file after its hold loop, so its presence shows that a play has run
    // to its end.
    bool finished() const { return QFile::exists(bin_.filePath("finished")); }

    QTemporaryDir bin_;
    QTemporaryDir sounds_;
    QByteArray saved_path_;
    // These initialisers use sounds_, so it must stay declared above them. The space and the shell
    // characters in the two names show that a path reaches aplay as one argument.
    const QString first_ = sounds_.filePath("first sound.wav");
    const QString second_ = sounds_.filePath("second; rm -rf ~.wav");
};

// Settings act on the plays after them, so one player gives a different list each time. Zero
// channels and a null device each leave their option out: after set_channels(0) the list is
// --device, hw:1,0 and the file.
TEST_F(WavPlayerTest, PassesTheArgumentsOfItsDeviceAndChannelSettings) {
    WavPlayer player;
    player.add_sound(first_, "a");
    player.play("a");
    player.set_device(QStringLiteral("hw:1,0"));
    player.set_channels(2);
    player.play("a");
    player.set_channels(0);
    player.play("a");
    player.set_device(QString());
    player.set_channels(1);
    player.play("a");
    player.remove_channels();
    player.play("a");

    WavPlayer configured(true, QStringLiteral("plughw:0"), 2);
    configured.add_sound(first_, "a");
    configured.play("a");
    // Removing the device leaves the channel count of 2 in force.
    configured.remove_device();
    configured.play("a");
    WavPlayer cleared(true, QString(), 0);
    cleared.add_sound(first_, "a");
    cleared.play("a");

    const std::vector<QStringList> expected = {
        {first_},
        {"--device", "hw:1,0", "--channels", "2", first_},
        {"--device", "hw:1,0", first_},
        {"--channels", "1", first_},
        {first_},
        {"--device", "plughw:0", "--channels", "2", first_},
        {"--channels", "2", first_},
        {first_},
    };
    EXPECT_EQ(calls(), expected);
}

TEST_F(WavPlayerTest, AMutedPlayerPlaysNothing) {
    WavPlayer player;
    player.add_sound(first_, "a");
    EXPECT_FALSE(player.is_mute());
    player.set_mute();
    EXPECT_TRUE(player.is_mute());
    EXPECT_NO_THROW(player.play("a"));
    // While muted, even an unknown name passes without an error. The same call throws KeyError
    // once the sound is on again.
    EXPECT_NO_THROW(player.play("never registered"));
    EXPECT_TRUE(player.check_sound_available());
    EXPECT_TRUE(calls().empty());
    player.set_mute(false);
    EXPECT_THROW(player.play("never registered"), KeyError);
    player.play("a");
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(WavPlayerTest, ANameRegisteredAgainIsReplaced) {
    WavPlayer player;
    player.add_sound(first_, "a");
    player.add_sound(second_, "a");
    EXPECT_EQ(player.sounds().size(), 1u);
    EXPECT_EQ(player.sounds().at("a").file_name(), second_);
    player.play("a");
    EXPECT_EQ(calls(), std::vector<QStringList>{{second_}});

    // A file that cannot be loaded changes nothing.
    EXPECT_THROW(player.add_sound(sounds_.filePath("missing.wav"), "a"), FileNotFoundError);
    // The failed load is tried with a known name and with a new one: the first must keep its old
    // file, the second must not leave an entry behind.
    EXPECT_THROW(player.add_sound(sounds_.filePath("missing.wav"), "b"), FileNotFoundError);
    EXPECT_EQ(player.sounds().size(), 1u);
    EXPECT_EQ(player.sounds().at("a").file_name(), second_);
}

TEST_F(WavPlayerTest, ANonWaitingPlayReturnsBeforeTheSoundEnds) {
    WavPlayer player(false);
    player.add_sound(first_, "a");
    // The hold file has to exist before play, or the script could end before finished() is asked.
    QFile hold(bin_.filePath("hold"));
    ASSERT_TRUE(hold.open(QIODevice::WriteOnly));
    hold.close();
    player.play("a");
    EXPECT_FALSE(finished());
    // play returns without waiting for the script, so its record may appear a little later and is
    // polled for.
    ASSERT_TRUE(eventually([&] { return calls().size() == 1; }));
    EXPECT_EQ(player.findChildren<QProcess*>().size(), 1);

    // Once the child ends, the event loop reaps it.
    hold.remove();
    EXPECT_TRUE(eventually([&] { return player.findChildren<QProcess*>().isEmpty(); }));
    // The script writes "finished" before it exits, so the file must be there once the process
    // object is gone.
    EXPECT_TRUE(finished());
}

TEST_F(WavPlayerTest, AWaitingPlayReturnsWhenTheSoundHasEnded) {
    WavPlayer player(true);
    player.add_sound(first_, "a");
    player.play("a");
    EXPECT_TRUE(finished());
    // No event loop has run since play, so a waiting play has to clear up its process itself.
    EXPECT_TRUE(player.findChildren<QProcess*>().isEmpty());
}

TEST_F(WavPlayerTest, ChecksSoundWithTheShippedSilence) {
    WavPlayer player;
    // The fake fails with status 3, which a player does not examine.
    EXPECT_TRUE(player.check_sound_available());
    EXPECT_EQ(calls(), std::vector<QStringList>{{core::runtime_path("sound/void.wav")}});
}

TEST_F(WavPlayerTest, AMutedPlayerStillNeedsTheShippedSilence) {
    QTemporaryDir without_sounds;
    ASSERT_TRUE(without_sounds.isValid());
    // An empty program directory hides sound/void.wav. The check fails there even when muted, so
    // the file is looked for before muting takes effect.
    core::set_program_dir(without_sounds.path());
    WavPlayer player;
    player.set_mute();
    EXPECT_THROW(player.check_sound_available(), FileNotFoundError);
    // The directory is put back for this check and for the later tests.
    core::set_program_dir(test::build_root());
    EXPECT_TRUE(player.check_sound_available());
    EXPECT_TRUE(calls().empty());
}

TEST_F(WavPlayerTest, AMissingAplayIsNotARuntimeError) {
    QTemporaryDir empty;
    // PATH is replaced as a whole, so neither the fake nor an installed aplay can be found.
    // TearDown brings the old value back.
    qputenv("PATH", QFile::encodeName(empty.path()));
    WavPlayer player;
    player.add_sound(first_, "a");
    EXPECT_THROW(player.play("a"), OSError);
    // Handlers are tried in order, so an error that was also a RuntimeError would land in the
    // first one and fail the test.
    try {
        player.check_sound_available();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError&) {
        ADD_FAILURE() << "a runtime error";
    } catch (const OSError& e) {
        EXPECT_NE(e.message().find("aplay"), std::string::npos);
    }
}

}  // namespace
}  // namespace tarvel::sound
