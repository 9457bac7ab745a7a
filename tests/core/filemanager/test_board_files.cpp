/*
 * Saves boards as .uzf archives on the real file system, reads them back and checks both the
 * result and what is left on disk. The usual path runs from sample_board through
 * save_board_to_duza, which returns the path it wrote, to load_board_from_duza. Where equal values
 * are not proof enough, member_text and members_of look at the raw archive and entries lists the
 * directory. Tests that write files do so in a temporary directory of their own, but within one
 * test later saves often go over the plan of earlier ones, so the order of the steps matters.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>

#include "core/elements/board_image.h"
#include "core/errors.h"
#include "core/filemanager/board_document.h"
#include "core/filemanager/board_files.h"
#include "core/filemanager/json_file.h"
#include "core/filemanager/plan_bounds.h"
#include "zip_fixture.h"

namespace tarvel::core {
namespace {

// Every channel stays within 0 to 255: x * 8 reaches 248, y * 10 reaches 230 and the product is
// wrapped by the modulo. The colours change along both axes, so a flipped or shifted copy does not
// compare equal.
QImage sample_image() {
    QImage image(32, 24, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 8, y * 10, (x * y) % 256));
        }
    }
    return image;
}

// Builds the same board on each call, so a test may alter its copy and call again for a fresh one.
// Its three pins differ on purpose: pin 0 has a multiplexer output, pin 1 has learnt curves and
// pin 2 has neither.
Board sample_board(bool with_image) {
    std::vector<Pin> pins;
    for (int i = 0; i < 3; ++i) {
        std::vector<double> currents, voltages;
        for (int k = 0; k < 100; ++k) {
            currents.push_back(std::sin(k * 0.1 + i) * 1e-3 / 3.0);
            // The tiny term tests the last bits of a double. At k = 99 it moves about -4.45 by one
            // unit in the last place (8.9e-16), while at k = 1 it is lost in rounding.
            voltages.push_back(std::cos(k * 0.1) * 5.0 + 1e-17 * k);
        }
        Measurement reference(MeasurementSettings(100000, 475.0, 5.0, 100, 0.0),
                              IVCurve(currents, voltages),
                              std::string("эталон №") + std::to_string(i), std::nullopt, true);
        // Two points that are easily damaged in text: the sign of -0.0 and the far exponent of
        // 1e-300.
        Measurement test(MeasurementSettings(100000, 4750.0, 12.0, 1000),
                         IVCurve({-0.0, 1e-300}, {12.0, -3.25}), std::nullopt, true, false);
        // A good board's curve learnt on the second pin: the reference's, slightly off.
        Measurement learnt(reference.settings, IVCurve(currents, voltages));
        // This makes a difference only where the first current is not zero. For i = 0 it is sin(0)
        // = 0 and stays 0, but the learnt curve is stored for i = 1, where sin(1) is about 0.84.
        learnt.ivc.currents[0] *= 1.01;
        pins.emplace_back(
            10.5 * i, 20.25, std::string("вывод ") + std::to_string(i),
            std::vector<Measurement>{reference, test},
            i == 0 ? std::optional<MultiplexerOutput>(MultiplexerOutput(2, 1)) : std::nullopt,
            i == 1 ? std::vector<Measurement>{learnt, learnt} : std::vector<Measurement>{});
    }
    Element element(std::move(pins), std::string("U1"));  // created with an empty zone
    // Every optional field set, so the schema is seen to accept all that saving writes.
    Element second({Pin(1, 1)}, std::string("C5"), std::string("0603"),
                   std::vector<ZonePoint>{{12, 3}, {4.5, 6}}, 90.0, 1.6, 0.8, true);
    return Board({element, second},
                 with_image ? std::optional<QImage>(sample_image()) : std::nullopt,
                 PCBInfo(std::string("Плата 1"), 40.0, std::string("ü")));
}

// Keeps the order in which read_zip yields the members, so comparing with a list checks order as
// well as names and compression methods.
std::vector<std::pair<std::string, int>> members_of(const std::string& archive_path) {
    std::vector<std::pair<std::string, int>> members;
    for (const auto& [name, method, content] : test::read_zip(archive_path)) {
        members.emplace_back(name, method);
    }
    return members;
}

// Reads the member's bytes without parsing them, so two saves can be compared as text. The archive
// and the member must exist, as neither handle is tested for null.
QByteArray member_text(const std::string& archive_path, const char* name) {
    zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, nullptr);
    zip_file_t* file = zip_fopen(archive, name, 0);
    QByteArray text;
    char buffer[4096];
    // zip_fread gives the number of bytes read, 0 at the end and -1 on an error, so the loop stops
    // in both cases. A block is at most 4096 bytes, which makes the cast to int lossless.
    for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<int>(n));
    }
    zip_fclose(file);
    // Closes the archive without writing anything back to it.
    zip_discard(archive);
    return text;
}

// Hidden entries are included because the work directories of a save start with a dot; without
// that flag leftovers would go unnoticed. QDir sorts by name, so expected lists must be in that
// order.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(BoardFiles, RoundTripGivesTheSameBoard) {
    QTemporaryDir dir;
    const Board board = sample_board(true);
    const std::string path =
        save_board_to_duza(dir.filePath(QStringLiteral("plan")).toStdString(), board);
    const Board loaded = load_board_from_duza(path);
    ASSERT_EQ(loaded.elements.size(), 2u);
    // Only the pins are compared here, since the first element's zone differs after loading.
    EXPECT_EQ(loaded.elements[0].pins, board.elements[0].pins);  // values bit for bit
    EXPECT_FALSE(loaded.elements[0].bounding_zone);              // the empty zone was dropped
    EXPECT_EQ(loaded.elements[1], board.elements[1]);
    EXPECT_EQ(loaded.pcb, board.pcb);
    ASSERT_TRUE(loaded.image);
    // QImage treats images of different formats as unequal, and the decoder may choose another
    // format than RGB32, hence the conversion.
    EXPECT_EQ(loaded.image->convertToFormat(QImage::Format_RGB32), *board.image);
    // -0.0 == 0.0 holds, so the comparison of pins above cannot see a lost sign; signbit can.
    EXPECT_TRUE(std::signbit(loaded.elements[0].pins[0].measurements[1].ivc.currents[0]));

    // Saving the loaded board over the file writes the same document again.
    const QByteArray first = member_text(path, "plan.json");
    EXPECT_EQ(save_board_to_duza(path, loaded), path);
    EXPECT_EQ(member_text(path, "plan.json"), first);
}

TEST(BoardFiles, ALargePlanRoundTripsByteForByte) {
    // Large enough for its document to be written in parts and blocks.
    std::vector<Pin> pins;
    // 300 pins with 100 points of two values give 60000 numbers. About 18 bytes each, indentation
    // included, is enough to pass the 1 MiB checked below.
    for (int i = 0; i < 300; ++i) {
        std::vector<double> currents, voltages;
        for (int k = 0; k < 100; ++k) {
            currents.push_back(std::sin(k * 0.1 + i) * 1e-3 / 3.0);
            voltages.push_back(std::cos(k * 0.1) * 5.0);
        }
        pins.emplace_back(i, i / 3.0, std::nullopt,
                          std::vector<Measurement>{Measurement(
                              MeasurementSettings(100000, 475.0, 5.0, 100),
                              IVCurve(currents, voltages), std::nullopt, std::nullopt, true)});
    }
    const Board board({Element(std::move(pins), std::string("U1"))});
    QTemporaryDir dir;
    const std::string path =
        save_board_to_duza(dir.filePath(QStringLiteral("big.uzf")).toStdString(), board);
    const QByteArray first = member_text(path, "big.json");
    EXPECT_GT(first.size(), 1 << 20);
    const Board loaded = load_board_from_duza(path);
    ASSERT_EQ(loaded.elements.size(), 1u);
    EXPECT_EQ(loaded.elements[0].pins, board.elements[0].pins);
    save_board_to_duza(path, loaded);
    EXPECT_EQ(member_text(path, "big.json"), first);
}

// The archive goes in a subdirectory of its own so that the listing at the end shows exactly what
// the saves created.
TEST(BoardFiles, ArchiveLayout) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x")));
    const std::string with_image = dir.filePath(QStringLiteral("x/plan")).toStdString();
    EXPECT_EQ(save_board_to_duza(with_image, sample_board(true)), with_image + ".uzf");
    EXPECT_EQ(members_of(with_image + ".uzf"),
              (std::vector<std::pair<std::string, int>>{{"plan.json", ZIP_CM_STORE},
                                                        {"plan.png", ZIP_CM_STORE}}));
    // A name that already ends in .uzf gets no second suffix. Both .uzf parts turn into .json in
    // the member's name, giving b.json.json.
    const std::string without = dir.filePath(QStringLiteral("x/b.uzf.uzf")).toStdString();
    EXPECT_EQ(save_board_to_duza(without, sample_board(false)), without);
    EXPECT_EQ(members_of(without),
              (std::vector<std::pair<std::string, int>>{{"b.json.json", ZIP_CM_STORE}}));
    // Nothing but the archives is left behind.
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("x"))),
              (QStringList{QStringLiteral("b.uzf.uzf"), QStringLiteral("plan.uzf")}));
}

// Pins down the exact text: one space of indentation per level, no newline at the end, and a fixed
// order of keys at the start. A change of layout that still loads correctly would fail here.
TEST(BoardFiles, DocumentTextForm) {
    QTemporaryDir dir;
    const std::string path =
        save_board_to_duza(dir.filePath(QStringLiteral("p.uzf")).toStdString(), sample_board(true));
    const QByteArray text = member_text(path, "p.json");
    EXPECT_TRUE(text.startsWith("{\n \"elements\": [\n  {\n   \"name\": \"U1\",\n   \"pins\": ["))
        << text.left(80).toStdString();
    EXPECT_TRUE(text.endsWith("\"pcb_image_path\": \"p.png\"\n }\n}"))
        << text.right(80).toStdString();
    // The cast matters where char is signed: a byte such as 0xD0 would be negative there and pass
    // as less than 0x80.
    for (const char c : text) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "non-ASCII character in the document";
    }
    EXPECT_TRUE(text.contains("\"pcb_name\": \"\\u041f\\u043b\\u0430\\u0442\\u0430 1\""));
    // The zone point was given as {12, 3} but is stored as doubles, so it is written with a
    // decimal part, unlike the whole number of sampling_rate.
    EXPECT_TRUE(text.contains("[\n     12.0,\n     3.0\n    ]"));
    EXPECT_TRUE(text.contains("\"sampling_rate\": 100000,"));
    EXPECT_TRUE(text.contains("\"precharge_delay\": 0.0"));
    EXPECT_FALSE(text.contains("\"bounding_zone\": []"));
}

TEST(BoardFiles, FailedSaveLeavesTheOldPlan) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plan.uzf")).toStdString();
    save_board_to_duza(path, sample_board(false));
    QFile old(QString::fromStdString(path));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    // Boards that would be written unreadable: a value that is not finite, a curve whose
    // arrays were replaced by one point or by arrays of unequal length.
    const std::function<void(IVCurve&)> breaks[] = {
        [](IVCurve& c) { c.currents[5] = std::numeric_limits<double>::quiet_NaN(); },
        [](IVCurve& c) { c.currents = c.voltages = {1.0}; },
        [](IVCurve& c) { c.currents.pop_back(); },
    };
    // Each round starts from a fresh board, so one change cannot hide the effect of the next. The
    // old file must keep its bytes and the directory must gain no entry, hidden ones included.
    for (const auto& change : breaks) {
        Board broken = sample_board(true);
        change(broken.elements[0].pins[1].measurements[0].ivc);
        EXPECT_THROW(save_board_to_duza(path, broken), ValueError);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), before);
        old.close();
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("plan.uzf")});
    }

    // A directory in the way is refused and stays as it was.
    const QString blocked = dir.filePath(QStringLiteral("blocked.uzf"));
    // The directory is given a child so that emptying or replacing it would show.
    ASSERT_TRUE(QDir(blocked).mkpath(QStringLiteral("keep")));
    EXPECT_THROW(save_board_to_duza(blocked.toStdString(), sample_board(true)), OSError);
    EXPECT_TRUE(QDir(blocked + QStringLiteral("/keep")).exists());
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral("blocked.uzf"), QStringLiteral("plan.uzf")}));

    EXPECT_THROW(save_board_to_duza(dir.filePath(QStringLiteral("no/such/dir/p")).toStdString(),
                                    sample_board(false)),
                 FileNotFoundError);
}

TEST(BoardFiles, SaveKeepsTheModeAndTheLinkAndClearsStaleWork) {
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("plan.uzf"));
    save_board_to_duza(plan.toStdString(), sample_board(false));
    ASSERT_TRUE(QFile::setPermissions(plan, QFile::ReadOwner | QFile::WriteOwner));
    // The mode is read back instead of compared with the flags set above, because Qt also reports
    // the current user's flags, which were not passed in.
    const QFile::Permissions private_mode = QFile::permissions(plan);
    save_board_to_duza(plan.toStdString(), sample_board(true));
    EXPECT_EQ(QFile::permissions(plan), private_mode);

    // Saved through the user's own link, the link stays and its target gets the new plan.
    const QString link = dir.filePath(QStringLiteral("link.uzf"));
    // The target is relative, so it resolves against the directory that holds the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("plan.uzf"), link));
    EXPECT_EQ(save_board_to_duza(link.toStdString(), sample_board(false)), link.toStdString());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The plan had an image from the save before, so its absence shows that the save through the
    // link reached the target.
    EXPECT_FALSE(load_board_from_duza(plan.toStdString()).image);

    // A plan on a drive linked to a file elsewhere is refused, and that file stays as it was.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    QFile victim_file(victim);
    ASSERT_TRUE(victim_file.open(QIODevice::WriteOnly) && victim_file.write("keep") == 4);
    victim_file.close();
    // Unlike link.uzf, this link leads out of the plan's directory.
    const QString evil = dir.filePath(QStringLiteral("evil.uzf"));
    ASSERT_TRUE(QFile::link(victim, evil));
    EXPECT_THROW(save_board_to_duza(evil.toStdString(), sample_board(true)), OSError);
    ASSERT_TRUE(victim_file.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim_file.readAll(), "keep");
    EXPECT_TRUE(QFileInfo(evil).isSymLink());
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral("evil.uzf"), QStringLiteral("link.uzf"),
                           QStringLiteral("plan.uzf")}));

    // Work left by a killed save (no process has that number) goes; a running one's stays.
    const QString stale = dir.filePath(QStringLiteral(".tarvel-save-2147483647-AbCdEf"));
    // Carries this test's own process number, which is certainly in use while the save runs.
    const QString running = dir.filePath(
        QStringLiteral(".tarvel-save-%1-AbCdEf").arg(QCoreApplication::applicationPid()));
    // The stale directory gets a subdirectory, so clearing it has to work recursively.
    ASSERT_TRUE(QDir().mkpath(stale + QStringLiteral("/half")) && QDir().mkpath(running));
    save_board_to_duza(plan.toStdString(), sample_board(false));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(running));
}

TEST(BoardFiles, AnImageChangedInPlaceIsSavedAnew) {
    // The encoded photograph is kept between saves; a change must still reach the file.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plan.uzf")).toStdString();
    Board board = sample_board(true);
    save_board_to_duza(path, board);
    // The QImage object stays the same and only a pixel changes, from black to (1, 2, 3). A kept
    // encoding that was matched by the object alone would write the old picture.
    board.image->setPixel(0, 0, qRgb(1, 2, 3));
    save_board_to_duza(path, board);
    EXPECT_EQ(load_board_from_duza(path).image->pixel(0, 0), qRgb(1, 2, 3));
    *board.image = sample_image().mirrored();
    save_board_to_duza(path, board);
    EXPECT_EQ(load_board_from_duza(path).image->convertToFormat(QImage::Format_RGB32),
              sample_image().mirrored());
}

TEST(BoardFiles, AFailedWriteSaysWhy) {
    // A full drive once read "Unknown error". A file-size limit fails the write the same way
    // (with "File too large" instead of "No space left on device").
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plan.uzf")).toStdString();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write fails with EFBIG
    // instead, which is the error under test.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. 4096 bytes is
    // far less than the sample board's document needs.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        save_board_to_duza(path, sample_board(true));
    } catch (const OSError& e) {
        message = e.message();
    }
    // The limit and the signal handler belong to the whole process, so both are restored before
    // the checks and the tests that follow. If nothing was thrown, message is empty and the first
    // check fails.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    // It used to name the work file, which the operator never sees.
    EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
    EXPECT_EQ(message.find(".tarvel-save"), std::string::npos) << message;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

TEST(BoardFiles, ABoardSavesOnlyWithinWhatReadingOpens) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plan.uzf")).toStdString();
    Board board;
    // Exactly the limit must still save and load; one element more, added below, must not.
    board.elements.resize(MAX_BOARD_ELEMENTS, Element(std::vector<Pin>{}));
    save_board_to_duza(path, board);
    EXPECT_EQ(load_board_from_duza(path).elements.size(), MAX_BOARD_ELEMENTS);
    // Removed so that the empty listing after each refusal proves that nothing was written.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));

    board.elements.emplace_back(std::vector<Pin>{});
    const std::string too_many = "it holds 50001 elements, more than the 50000";
    Board pins;
    // A single element holds all the pins, so the limit on elements cannot be what refuses this
    // board.
    pins.elements.emplace_back(std::vector<Pin>(MAX_BOARD_PINS + 1, Pin(1, 2)));
    for (const auto& [refused, reason] :
         {std::pair{&board, too_many}, {&pins, std::string("200001 pins, more than the")}}) {
        try {
            save_board_to_duza(path, *refused);
            // Records a failure without leaving the test, so the second board is tried as well.
            ADD_FAILURE() << "saved";
        } catch (const ValueError& e) {
            EXPECT_NE(e.message().find(reason), std::string::npos) << e.message();
            EXPECT_NE(e.message().find(path), std::string::npos) << e.message();
        }
        EXPECT_EQ(entries(dir.path()), QStringList()) << "nothing is written";
    }
}

// Passes sizes as plain numbers, which spares the test from building files that large. Both limits
// are inclusive, and each is exceeded by one byte with the other size at zero, so the refusal can
// come only from that one.
TEST(BoardFiles, TheDocumentAndTheImageOfASaveAreBoundAsOnReading) {
    const std::uint64_t document = MAX_PLAN_DOCUMENT_SIZE;
    const std::uint64_t image = MAX_BOARD_IMAGE_FILE_SIZE;
    EXPECT_NO_THROW(check_plan_sizes(document, image, "p.uzf"));
    EXPECT_THROW(check_plan_sizes(document + 1, 0, "p.uzf"), ValueError);
    EXPECT_THROW(check_plan_sizes(0, image + 1, "p.uzf"), ValueError);
}

TEST(BoardFiles, AddImage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.bmp"));
    // Qt picks the format from the .bmp suffix. The pixels are kept without loss, so they can be
    // compared exactly after loading.
    ASSERT_TRUE(sample_image().save(path));
    Board board;
    EXPECT_EQ(
        add_image_to_duza(path.toStdString(), board).image->convertToFormat(QImage::Format_RGB32),
        sample_image());
    EXPECT_THROW(add_image_to_duza(dir.filePath(QStringLiteral("none.png")).toStdString(), board),
                 FileNotFoundError);
}

}  // namespace
}  // namespace tarvel::core
