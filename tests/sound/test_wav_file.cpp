/*
 * Writes small sound files into a temporary directory and reads them back through WavFile, which
 * does its work in the constructor. PCM files of one to four bytes per sample must return the
 * parameters they were written with and their raw frames. Other encodings, other containers and
 * broken files must be refused with an error that names the path.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/errors.h"
#include "sound/wav_file.h"
#include "tests/sound/wav_fixtures.h"

namespace tarvel::sound {
namespace {

// The width is in bytes per sample of one channel, so a frame takes width * channels bytes.
struct Layout {
    int format;
    int width;
    int channels;
    int rate;
    int frames;
};

TEST(WavFile, ReadsTheParametersAndFramesOfPcmFiles) {
    QTemporaryDir dir;
    const Layout layouts[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 1, 8000, 4000},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2, 22050, 2205},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, 1, 44100, 441},
        {SF_FORMAT_WAVEX | SF_FORMAT_PCM_32, 4, 3, 48000, 12000},
    };
    for (const Layout& l : layouts) {
        // The width makes the file name, so it must differ between layouts; the check after the
        // loop reopens "sound 2.wav" as the 16-bit file.
        const QString path = dir.filePath(QString("sound %1.wav").arg(l.width));
        ASSERT_TRUE(test::write_sound(path, l.format, l.channels, l.rate, l.frames));
        const WavFile sound(path);
        EXPECT_EQ(sound.file_name(), path);
        EXPECT_EQ(sound.width(), l.width);
        EXPECT_EQ(sound.channels(), l.channels);
        EXPECT_EQ(sound.rate(), l.rate);
        EXPECT_EQ(sound.frames(), l.frames);
        EXPECT_DOUBLE_EQ(sound.duration(), static_cast<double>(l.frames) / l.rate);
        // For the 16-bit stereo file this is 2205 * 2 * 2 = 8820 bytes, lasting 2205 / 22050 = 0.1
        // s.
        EXPECT_EQ(sound.data().size(), l.frames * l.channels * l.width);
    }
    // 16-bit frames as stored: little-endian samples of the ramp.
    const WavFile sound(dir.filePath("sound 2.wav"));
    // Read as unsigned, since a negative char would spread its sign over the high byte: -9000 is
    // stored as D8 DC.
    const auto* bytes = reinterpret_cast<const unsigned char*>(sound.data().constData());
    EXPECT_EQ(static_cast<short>(bytes[0] | bytes[1] << 8), -9000);
    EXPECT_EQ(static_cast<short>(bytes[2] | bytes[3] << 8), -9000 + 37);
}

TEST(WavFile, RefusesMissingAndNonPcmFiles) {
    QTemporaryDir dir;
    EXPECT_THROW(WavFile(dir.filePath("missing.wav")), FileNotFoundError);

    const QString float_wav = dir.filePath("float.wav");
    const QString aiff = dir.filePath("pcm.aiff");
    const QString adpcm = dir.filePath("adpcm.wav");
    const QString text = dir.filePath("text.wav");
    ASSERT_TRUE(test::write_sound(float_wav, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, 100));
    ASSERT_TRUE(test::write_sound(aiff, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, 100));
    ASSERT_TRUE(test::write_sound(adpcm, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000, 1000));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF, but not really");
    file.close();
    for (const QString& path : {float_wav, aiff, adpcm, text, dir.path()}) {
        try {
            WavFile sound(path);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const ValueError& e) {
            EXPECT_NE(e.message().find(path.toStdString()), std::string::npos) << e.message();
        } catch (const FileNotFoundError&) {
            // Only the directory may be reported as not found; the four real files must give a
            // ValueError.
            EXPECT_EQ(path, dir.path());
        }
    }
}

}  // namespace
}  // namespace tarvel::sound
