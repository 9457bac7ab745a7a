/*
 * Checks how a board and its image travel between files and memory. The JSON tests build a small
 * document, load it with Board::create_from_json and compare the board, its warnings or its
 * errors; writing is checked by the exact text and by loading the result again. The image tests
 * write files with an orientation tag, cut-off content or very large dimensions and pass them to
 * read_upright_image. Files go into a temporary directory made by each test that needs one, so the
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>

#include "core/elements/board.h"
#include "core/elements/board_image.h"
#include "tests/support/test_support.h"

namespace tarvel::core {
namespace {

// Makes the colour depend on the position, so a shifted or mirrored picture differs from the
// original: in a 4x3 image pixel (3, 2) is red 120, green 120, blue 128.
QImage sample_image(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x * 40 % 256, y * 60 % 256, 128));
        }
    }
    return image;
}

// Returns a document of one element with one pin and one reference curve. Keys are added in the
// order in which the writer puts them: elements, version, PCB.
Json board_object(const std::string& version_text, const Json& pcb = nullptr) {
    Json object = Json::parse(R"({"elements": [{"pins": [{"x": 1, "y": 2, "iv_curves": [
        {"measurement_settings": {"sampling_rate": 10000, "internal_resistance": 475.0,
         "max_voltage": 5.0, "probe_signal_frequency": 100},
         "voltages": [0.0, 1.0], "currents": [0.0, 0.001], "is_reference": true}]}]}]})");
    object["version"] = version_text;
    // A null argument leaves the key out altogether, which is not the same document as one with a
    // null "PCB".
    if (!pcb.is_null()) {
        object["PCB"] = pcb;
    }
    return object;
}

TEST(BoardJson, VersionMismatchOnlyWarns) {
    // One matching version, one other version and an empty one; the last two must warn and still
    // load.
    for (const std::string file_version : {"1.1.2", "0.9", ""}) {
        Board board;
        // Captures the error output of the load alone, so that the warning can be looked for in
        // it.
        const QString err = test::capture_stderr(
            [&] { board = Board::create_from_json(board_object(file_version)); });
        const bool mismatch = file_version != "1.1.2";
        EXPECT_EQ(err.contains(QStringLiteral("Module version 1.1.2 does not match version of "
                                              "file ") +
                               QString::fromStdString(file_version)),
                  mismatch)
            << err.toStdString();
        ASSERT_EQ(board.elements.size(), 1u);
        EXPECT_EQ(board.elements[0].pins[0].get_reference_measurement()->ivc.currents[1], 0.001);
        EXPECT_EQ(board.pcb, PCBInfo());
        // Writing puts in the module's own version, so the version read from the file does not
        // survive a round trip.
        EXPECT_EQ(board.to_json(), board_object("1.1.2"));
    }
}

TEST(BoardJson, ImagePathIsResolvedBesideTheBoardFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("plans/img")));
    const QImage image = sample_image(4, 3);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("plans/img/pcb.png"))));
    const std::string board_path = dir.filePath(QStringLiteral("plans/b.json")).toStdString();

    // The path is joined to the folder of the board file: plans/b.json and img/pcb.png give
    // plans/img/pcb.png. The board file itself is not on the disk, as its path is used just to
    // find that folder.
    const Json relative = board_object("1.1.2", Json{{"pcb_image_path", "img/pcb.png"}});
    const Board board = Board::create_from_json(relative, false, board_path);
    ASSERT_TRUE(board.image);
    // QImage comparison depends on the pixel format, so the loaded image is brought to the format
    // of the original first.
    EXPECT_EQ(board.image->convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(board.pcb, PCBInfo());

    // An absolute path is used as it stands, so no board path is passed here.
    const std::string absolute = dir.filePath(QStringLiteral("plans/img/pcb.png")).toStdString();
    EXPECT_TRUE(
        Board::create_from_json(board_object("1.1.2", Json{{"pcb_image_path", absolute}})).image);
}

TEST(BoardJson, MissingImageIsAnErrorUnlessIgnored) {
    QTemporaryDir dir;
    const std::string board_path = dir.filePath(QStringLiteral("b.json")).toStdString();
    const Json object =
        board_object("1.1.2", Json{{"pcb_name", "X"}, {"pcb_image_path", "no.png"}});
    try {
        Board::create_from_json(object, false, board_path);
        FAIL() << "missing image accepted";
    } catch (const ImageNotFoundError& e) {
        // The message names the resolved path in the board's folder, not the bare no.png of the
        // document.
        EXPECT_EQ(e.message(), "No board image file '" +
                                   dir.filePath(QStringLiteral("no.png")).toStdString() + "'");
    }
    // The same error can be caught as a missing file, which callers that do not know about images
    // rely on.
    EXPECT_THROW(Board::create_from_json(object, false, board_path), FileNotFoundError);
    // With the flag set the image is left empty, and the other board information is still read.
    const Board board = Board::create_from_json(object, true, board_path);
    EXPECT_FALSE(board.image);
    EXPECT_EQ(board.pcb->pcb_name, "X");
}

TEST(BoardJson, ImageIsWrittenAndNamedRelativeToTheBoardFile) {
    QTemporaryDir dir;
    Board board({}, sample_image(5, 2), PCBInfo(std::string("Плата"), 40.0));
    // The folders out and images do not exist yet, so writing has to create them before it saves
    // the image.
    const std::string image_path = dir.filePath(QStringLiteral("out/images/b.png")).toStdString();
    const std::string board_path = dir.filePath(QStringLiteral("out/b.json")).toStdString();
    const Json object = board.to_json(image_path, board_path);
    // The image path is given relative to the folder of the board file: out/images/b.png seen from
    // out is images/b.png. The name keeps its Cyrillic letters instead of turning into escapes.
    EXPECT_EQ(object.dump(), R"({"elements":[],"version":"1.1.2","PCB":{"pcb_name":"Плата",)"
                             R"("image_resolution_ppcm":40.0,"pcb_image_path":"images/b.png"}})");
    EXPECT_EQ(QImage(QString::fromStdString(image_path)), *board.image);
    EXPECT_EQ(Board::create_from_json(object, false, board_path), board);

    // Without a save path the image is not named; without board information, no "PCB".
    EXPECT_EQ(board.to_json()["PCB"].count("pcb_image_path"), 0u);
    // Without a board path there is no folder to be relative to, so the image path is written as
    // it was passed.
    EXPECT_EQ(
        Board({}, sample_image(1, 1)).to_json(image_path).dump(),
        R"({"elements":[],"version":"1.1.2","PCB":{"pcb_image_path":")" + image_path + R"("}})");
    // A save path alone writes nothing: this board has no image and no information, so "PCB" is
    // left out.
    EXPECT_EQ(Board().to_json(image_path).dump(), R"({"elements":[],"version":"1.1.2"})");
}

TEST(BoardJson, ImageIsTurnedUprightByItsOrientationTag) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pcb.jpg"));
    QImageWriter writer(path);
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation)) {
        GTEST_SKIP() << "the JPEG writer cannot store an orientation tag";
    }
    // The writer stores the rotation as a tag and leaves the pixels at 40x20, so the swapped size
    // below can come just from applying the tag on reading.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(sample_image(40, 20)));
    const Board board = Board::create_from_json(
        board_object("1.1.2", Json{{"pcb_image_path", path.toStdString()}}));
    ASSERT_TRUE(board.image);
    EXPECT_EQ(board.image->size(), QSize(20, 40));
}

// Computes the CRC-32 that PNG chunks carry, one bit at a time. The register starts with all bits
// set and the result is inverted at the end, as the PNG standard asks; a reader may reject the
// chunk if either step is left out.
std::uint32_t crc32_of(const QByteArray& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        // The cast keeps bytes of 0x80 and above from being sign-extended, which would flip the
        // upper 24 bits of the register.
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // Subtracting the low bit from zero gives a mask of all ones or of zeros, so the
            // polynomial is applied just when the bit shifted out was 1.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// PNG stores its numbers with the high byte first, whatever the byte order of the machine: 26
// becomes 00 00 00 1a.
QByteArray big_endian(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The image as PNG with an eXIf chunk (after IHDR) holding the orientation tag.
QByteArray png_with_orientation(const QImage& image, std::uint16_t orientation) {
    QByteArray png = png_bytes(image);
    // Little-endian TIFF: one IFD entry, tag 0x0112 (SHORT, 1 value).
    QByteArray exif("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    // Adds the value field of four bytes, low byte first, and four zero bytes that say no further
    // directory follows. The orientation must fit in one byte. The whole block is 18 + 8 = 26
    // bytes.
    exif += QByteArray(1, static_cast<char>(orientation)) + QByteArray(7, '\0');
    // Type and data are joined before the checksum is taken, because a PNG checksum covers both
    // but not the length in front of them.
    const QByteArray chunk = QByteArray("eXIf") + exif;
    // The signature takes 8 bytes, and the IHDR chunk has 4 of length, 4 of type, 13 of data and 4
    // of checksum, so the new chunk starts at byte 33.
    const int after_header = 8 + 4 + 4 + 13 + 4;
    png.insert(after_header, big_endian(static_cast<std::uint32_t>(exif.size())) + chunk +
                                 big_endian(crc32_of(chunk)));
    return png;
}

TEST(BoardImage, PngIsTurnedUprightByItsOrientationTag) {
    QTemporaryDir dir;
    QImage image = sample_image(4, 2);
    // The other pixels have a blue part of 128, so pure red marks the top-left corner and can be
    // followed through each turn.
    image.setPixel(0, 0, qRgb(255, 0, 0));
    struct Case {
        std::uint16_t orientation;
        QSize size;
        QPoint red;  // where the top-left pixel ends
    };
    // Tag 6 asks for a quarter turn clockwise: 4x2 becomes 2x4 and the top-left pixel ends at the
    // top right, (1, 0). Tag 8 turns the other way, so it ends at the bottom left, (0, 3). Tag 3
    // is a half turn and tag 2 a mirror image, and both keep the size.
    const Case cases[] = {
        {1, {4, 2}, {0, 0}}, {3, {4, 2}, {3, 1}}, {6, {2, 4}, {1, 0}},
        {8, {2, 4}, {0, 3}}, {2, {4, 2}, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString path = dir.filePath(QStringLiteral("pcb.png"));
        QFile file(path);
        // The cases share one path, so the file of the case before has to be emptied.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(png_with_orientation(image, c.orientation));
        // Closing writes out the buffered bytes; the reader opens the file by its path and would
        // otherwise see part of it.
        file.close();
        const QImage upright = read_upright_image(path.toStdString());
        EXPECT_EQ(upright.size(), c.size);
        EXPECT_EQ(upright.pixel(c.red), qRgb(255, 0, 0));
    }
}

TEST(BoardImage, UnreadableImagesAreNotCalledTooLarge) {
    QTemporaryDir dir;
    const QByteArray png = png_bytes(sample_image(4, 2));
    const std::pair<QByteArray, const char*> cases[] = {
        {"just text", "Cannot read image file '"},
        {png.left(20), "Cannot read image file '"},
        {png.left(png.size() - 20), "Cannot read image file '"},
    };
    // The first 20 bytes of a PNG end after the width, before the height. Cutting 20 bytes off the
    // end removes the 12 of the closing chunk and 8 more before it. Both must be reported as
    // unreadable, not as a matter of size.
    for (const auto& [content, error] : cases) {
        SCOPED_TRACE(content.left(10).toStdString());
        const QString path = dir.filePath(QStringLiteral("other.png"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        try {
            read_upright_image(path.toStdString());
            ADD_FAILURE() << "read";
        } catch (const tarvel::ValueError& e) {
            // Searching backwards from position 0 finds the text just at the very start, so this
            // tests for a prefix.
            EXPECT_EQ(e.message().rfind(error + path.toStdString() + "'", 0), 0u) << e.message();
            EXPECT_EQ(e.message().find("large"), std::string::npos) << e.message();
            EXPECT_EQ(e.message().find("megapixels"), std::string::npos) << e.message();
        }
    }
}

TEST(BoardImage, OversizedImagesAreRefusedBeforeDecoding) {
    // A 23000x23000 PNG compresses to about 1.6 MB and used to take 2 GB when read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.png"));
    QImageWriter writer(path);
    writer.setCompression(9);
    // 8000 x 5001 is 40,008,000 pixels, but at one bit each they take about 5 MB here, and an even
    // colour compresses to a small file. The refusal thus has to rest on the dimensions and not on
    // the file size.
    QImage wide(8000, 5001, QImage::Format_Mono);
    wide.fill(0);
    ASSERT_TRUE(writer.write(wide));
    try {
        read_upright_image(path.toStdString());
        ADD_FAILURE() << "read";
    } catch (const tarvel::ValueError& e) {
        EXPECT_NE(e.message().find("is too large"), std::string::npos) << e.message();
    }
}

}  // namespace
}  // namespace tarvel::core
