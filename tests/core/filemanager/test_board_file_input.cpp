/*
 * Checks the loading of board files from outside: plain JSON documents, Q30 documents that are
 * converted first, and archives with a document and an image. Helpers build small valid documents,
 * and tests break or change them in one place, write them to a temporary directory and call
 * load_board_from_duza. Failures are compared by type and often by message, as callers tell schema
 * errors, missing files and bad content apart. The fixture redirects temporary files to its own
 * folder and checks after each of its tests that nothing is left there. The last part covers
 * limits on records, sizes and memory, and the validator itself.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>

#include "core/elements/board_image.h"
#include "core/errors.h"
#include "core/filemanager/board_document.h"
#include "core/filemanager/board_files.h"
#include "core/filemanager/json_file.h"
#include "core/filemanager/json_schema.h"
#include "tests/support/test_support.h"
#include "zip_fixture.h"

namespace tarvel::core {
namespace {

// Schema failures start with this text; the length limit of a message is counted from its end.
const char* const PREFIX = "The input file has invalid format: ";

// Fills the whole image with one colour, so that a single pixel is enough to tell which of several
// files was loaded.
QImage sample_image(QRgb color) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A complete pin with one reference curve of two points, used as the valid starting point that
// other tests break.
Json duza_pin() {
    return Json::parse(R"({"x": 1.0, "y": 2.0, "iv_curves": [{"measurement_settings": {
        "sampling_rate": 10000, "internal_resistance": 475.0, "max_voltage": 5.0,
        "probe_signal_frequency": 100}, "voltages": [0.0, 1.0], "currents": [0.0, 0.001],
        "is_reference": true}]})");
}

// Wraps the pin in one element. An empty argument leaves "PCB" out, so the default document names
// no image and the loader has to look for one by name.
Json duza_document(const Json& pcb = Json::object()) {
    Json document{{"elements", {{{"pins", {duza_pin()}}}}}, {"version", "1.1.2"}};
    if (!pcb.empty()) {
        document["PCB"] = pcb;
    }
    return document;
}

// The two variants differ in one key, the name of the number of points. That difference alone
// decides which Q30 format is detected.
Json q30_document(bool alternative) {
    Json settings{{"flags", 2},
                  {"desc_frequency", 10000},
                  {"max_voltage", 5.0},
                  {"probe_signal_frequency", 100}};
    settings[alternative ? "number_points" : "n_points"] = 2;
    const Json curve{
        {"measure_settings", settings}, {"current", {0.0, 1e-3}}, {"voltage", {0.0, 5.0}}};
    return Json{{"elements",
                 {{{"is_manual", false},
                   {"pins", {{{"x", 1}, {"y", 2}, {"ivc", curve}, {"score", 0.3}}}}}}}};
}

// The file is closed when the function returns, so its content is complete for the load that
// follows. A failed open ends this helper but not the calling test, which goes on with the failure
// recorded.
void write_file(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Writes non-ASCII letters as escapes, so the bytes do not depend on an encoding, and indents by
// one space.
QByteArray text_of(const Json& document) {
    return QByteArray::fromStdString(document.dump(1, ' ', true));
}

// 100000 levels of arrays: deep enough to overflow the stack of a recursive reader.
QByteArray deeply_nested() {
    // The same number of opening and closing brackets keeps the text well-formed, so its depth is
    // the one reason to refuse it.
    constexpr int DEPTH = 100000;
    return "{\"elements\": " + QByteArray(DEPTH, '[') + QByteArray(DEPTH, ']') +
           ", \"version\": \"1.1.2\"}";
}

// A ValueError whose message names the file.
std::function<void(const std::string&)> value_error_naming_the_file() {
    return [](const std::string& file) {
        try {
            load_board_from_duza(file);
            // Caught ahead of the general value error, so that a schema failure is reported as the
            // wrong kind of error and not accepted as a matching one.
            ADD_FAILURE() << "no error";
        } catch (const SchemaValidationError& e) {
            ADD_FAILURE() << "a schema failure: " << e.what();
        } catch (const ValueError& e) {
            EXPECT_NE(e.message().find(file), std::string::npos) << e.message();
        }
    };
}

// An SVG "photograph" that draws the image file at path.
QByteArray svg_drawing(const QString& path) {
    // The picture refers to a file by its path. A reader that rendered it would bring the pixels
    // of a file outside the archive into the board.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" height=\"6\">"
           "<image xlink:href=\"" +
           path.toUtf8() + "\" width=\"8\" height=\"6\"/></svg>";
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// Returns a check that loads the file and expects an error of the given kind with the text
// somewhere in its message. The text is captured by value, because the check is stored in a table
// and runs after the argument is gone.
template <typename Kind>
std::function<void(const std::string&)> error_saying(const std::string& text) {
    return [text](const std::string& file) {
        try {
            load_board_from_duza(file);
            ADD_FAILURE() << "no error";
        } catch (const Kind& e) {
            EXPECT_NE(e.message().find(text), std::string::npos) << e.message();
        }
    };
}

// Like the check above but without looking at the message; errors derived from the given kind pass
// as well.
template <typename Kind>
std::function<void(const std::string&)> throws() {
    return [](const std::string& file) { EXPECT_THROW(load_board_from_duza(file), Kind); };
}

// Gives each test its own directory and points TMPDIR into it, so that folders made for extraction
// can be found and counted. The order matters: the old value is saved first, the emptiness check
// runs while the directory still exists, and the old value is put back for the tests that follow
// in the same process.
class BoardFileInput : public ::testing::Test {
  protected:
    void SetUp() override {
        // Extraction directories go below a temporary directory of our own, so the test can
        // see that they are removed.
        saved_tmpdir_ = qgetenv("TMPDIR");
        // The folder has to exist before TMPDIR names it, as temporary directories are created
        // inside and not together with their parent.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("tmp")));
        qputenv("TMPDIR", dir_.filePath(QStringLiteral("tmp")).toUtf8());
    }
    void TearDown() override {
        // Runs after each test of this fixture, including those in which loading failed, so an
        // error path that skips the clean-up is found too.
        EXPECT_TRUE(QDir(dir_.filePath(QStringLiteral("tmp"))).isEmpty())
            << "an extraction directory was left behind";
        qputenv("TMPDIR", saved_tmpdir_);
    }
    std::string path(const char* name) const {
        return dir_.filePath(QString::fromUtf8(name)).toStdString();
    }

    // Removes itself with its content when the fixture is destroyed, which is after TearDown has
    // looked into it.
    QTemporaryDir dir_;
    QByteArray saved_tmpdir_;
};

TEST_F(BoardFileInput, PlainDocumentTakesTheImageOfItsName) {
    write_file(QString::fromStdString(path("board.json")), text_of(duza_document()));
    // Shares its base name with the document, board, and is therefore found without being named;
    // other.png must be left alone until the document names it.
    ASSERT_TRUE(sample_image(qRgb(1, 2, 3)).save(QString::fromStdString(path("board.png"))));
    ASSERT_TRUE(sample_image(qRgb(9, 9, 9)).save(QString::fromStdString(path("other.png"))));
    EXPECT_EQ(detect_format(path("board.json")), Formats::DUZA);
    const Board board = load_board_from_duza(path("board.json"));
    // Stops the test if there is no image, since the next line dereferences it.
    ASSERT_TRUE(board.image);
    EXPECT_EQ(board.image->pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(board.elements.at(0).pins.at(0), Pin::create_from_json(duza_pin()));

    // An image named in the document wins over the one found by name.
    write_file(QString::fromStdString(path("board.json")),
               text_of(duza_document({{"pcb_image_path", "other.png"}})));
    EXPECT_EQ(load_board_from_duza(path("board.json")).image->pixel(0, 0), qRgb(9, 9, 9));
    // Then the file found by name is not even read: a broken one blocks nothing.
    write_file(QString::fromStdString(path("board.png")), "not an image");
    EXPECT_EQ(load_board_from_duza(path("board.json")).image->pixel(0, 0), qRgb(9, 9, 9));
}

TEST_F(BoardFileInput, Q30DocumentsAreDetectedAndConverted) {
    struct Case {
        bool alternative;
        Formats kind;
    };
    for (const Case c : {Case{false, Formats::NORMAL_Q30}, Case{true, Formats::NEW_Q30}}) {
        write_file(QString::fromStdString(path("elements.json")),
                   text_of(q30_document(c.alternative)));
        // For a Q30 document the image is found as image.png, not under the document's own base
        // name elements.
        ASSERT_TRUE(sample_image(qRgb(4, 5, 6)).save(QString::fromStdString(path("image.png"))));
        Formats kind{};
        // Captures the log of the detection alone, to see which formats were tried and in which
        // order.
        const QString log =
            test::capture_stderr([&] { kind = detect_format(path("elements.json")); });
        EXPECT_EQ(kind, c.kind);
        EXPECT_TRUE(log.contains(
            QStringLiteral("Key 'version' not found, try to convert board from Q30 format...")));
        EXPECT_TRUE(log.contains(QStringLiteral("Check normal Q30 format.")));
        // The alternative format is tried just when the normal one does not fit, so its log line
        // appears for one of the two cases.
        EXPECT_EQ(log.contains(QStringLiteral("Check alternative Q30 format.")), c.alternative);

        const Board board = load_board_from_duza(path("elements.json"));
        EXPECT_EQ(board.image->pixel(0, 0), qRgb(4, 5, 6));
        ASSERT_EQ(board.elements.size(), 1u);
        // The flag is turned round by the conversion: is_manual false becomes set_automatically
        // true.
        EXPECT_EQ(board.elements[0].set_automatically, true);
        const auto reference = board.elements[0].pins.at(0).get_reference_measurement();
        ASSERT_TRUE(reference);
        // The Q30 settings have no key for the internal resistance, so its 4750.0 has to come from
        // the conversion; the sampling rate is taken from desc_frequency.
        EXPECT_EQ(reference->settings, MeasurementSettings(10000, 4750.0, 5.0, 100));
        EXPECT_EQ(reference->ivc.voltages, (std::vector<double>{0.0, 5.0}));

        // Unconverted and unvalidated, a Q30 document is no board.
        EXPECT_THROW(load_board_from_duza(path("elements.json"), false, false), KeyError);
    }
}

TEST_F(BoardFileInput, EveryValidQ30DocumentConvertsIntoAValidBoard) {
    // Optional keys that a Q30 schema allows, null or present, each in its own document.
    const Json empty_curve = Json::object();
    // Each function changes a fresh document in place, so the cases do not add up.
    const std::pair<const char*, std::function<void(Json&)>> cases[] = {
        {"null optional keys",
         [](Json& d) {
             // References into the document are used throughout, so the assignments reach the
             // document itself and not a copy.
             Json& element = d["elements"][0];
             element["is_manual"] = nullptr;
             for (const char* key : {"name", "package", "rotation", "bounding_zone"}) {
                 element[key] = nullptr;
             }
             Json& pin = element["pins"][0];
             for (const char* key :
                  {"comment", "is_dynamic", "reference_ivc", "multiplexer_output"}) {
                 pin[key] = nullptr;
             }
             pin["ivc"]["measure_settings"]["precharge_delay"] = nullptr;
             d["PCB"] = nullptr;
         }},
        {"present optional keys",
         [&](Json& d) {
             Json& element = d["elements"][0];
             element["name"] = "U1";
             element["package"] = "SO8";
             element["rotation"] = 90;
             element["bounding_zone"] = {{0, 0}, {4, 0}, {4, 2}};
             element["width"] = 4;
             Json& pin = element["pins"][0];
             pin["comment"] = "вывод";
             pin["is_dynamic"] = true;
             // Reuses the curve of the pin, which at this point does not yet have the precharge
             // delay set below.
             pin["reference_ivc"] = pin["ivc"];
             pin["multiplexer_output"] = {{"channel_number", 3}, {"module_number", 1}};
             pin["ivc"]["measure_settings"]["precharge_delay"] = 0.5;
             d["PCB"] = {{"pcb_name", "B"}, {"image_resolution_ppcm", 40}};
         }},
        {"empty curves and zone",
         [&](Json& d) {
             Json& pin = d["elements"][0]["pins"][0];
             pin["reference_ivc"] = empty_curve;
             pin["ivc"] = empty_curve;
             d["elements"][0]["bounding_zone"] = Json::array();
         }},
    };
    // Runs the three changes on both variants, six documents in all.
    for (const bool alternative : {false, true}) {
        for (const auto& [name, change] : cases) {
            SCOPED_TRACE(name);
            Json document = q30_document(alternative);
            change(document);
            write_file(QString::fromStdString(path("elements.json")), text_of(document));
            // Loading converts the document and then validates the outcome as a board, so a null
            // or empty value that the Q30 schema allows but the board schema does not would show
            // up here as an error.
            EXPECT_NO_THROW(load_board_from_duza(path("elements.json")));
        }
    }
}

TEST_F(BoardFileInput, InvalidDocumentsGiveTheValidatorsMessage) {
    // Pin 3 is wrong in every field; 400 more pins are broken. The report (of the first
    // faulty pin only, so that it costs little however many there are) is long and cut.
    Json many_faults = duza_document();
    // A reference into the document, so the pins added below end up in it. It stays valid while
    // the list grows, because the list itself is not moved.
    Json& pins = many_faults["elements"][0]["pins"];
    pins.push_back(duza_pin());
    pins.push_back(duza_pin());
    // Pin 0 comes with the document and two more valid ones follow, so this is index 3, the
    // position the report must name.
    pins.push_back(
        Json{{"x", "1"}, {"y", "2"}, {"comment", 3}, {"iv_curves", 4}, {"multiplexer_output", 5}});
    // These pins lack coordinates and curves. They add to the number of faults but must not appear
    // in the report, which ends with the first faulty pin.
    for (int i = 0; i < 400; ++i) {
        pins.push_back(Json{{"x", 1}});
    }
    // The document with many faults has to stay last: the block after the loop loads the file that
    // the final case left behind.
    const std::pair<const char*, Json> cases[] = {
        {"neither DUZA nor Q30", Json{{"boards", Json::array()}}},
        {"elements of the wrong type", Json{{"elements", "none"}, {"version", "1.1.2"}}},
        {"curve of strings", Json::parse(R"({"version": "1.1.2", "elements": [{"pins": [
             {"x": 0, "y": 0, "iv_curves": [{"measurement_settings": {"sampling_rate": 1,
             "internal_resistance": 1, "max_voltage": 1, "probe_signal_frequency": 1},
             "voltages": ["a", "b"], "currents": [0, 0]}]}]}]})")},
        {"many faults", many_faults},
    };
    // Real faults of DUZA documents, each one change to a valid document.
    const std::pair<const char*, std::function<void(Json&)>> faults[] = {
        {"no version", [](Json& d) { d.erase("version"); }},
        {"version a number", [](Json& d) { d["version"] = 1.1; }},
        {"pin without x", [](Json& d) { d["elements"][0]["pins"][0].erase("x"); }},
        {"pin without curves", [](Json& d) { d["elements"][0]["pins"][0].erase("iv_curves"); }},
        {"settings without a key",
         [](Json& d) {
             d["elements"][0]["pins"][0]["iv_curves"][0]["measurement_settings"].erase(
                 "max_voltage");
         }},
        {"curve of one point",
         [](Json& d) { d["elements"][0]["pins"][0]["iv_curves"][0]["currents"] = {0.0}; }},
        {"reference flag as text",
         [](Json& d) { d["elements"][0]["pins"][0]["iv_curves"][0]["is_reference"] = "yes"; }},
        {"zone point of three numbers",
         [](Json& d) {
             d["elements"][0]["bounding_zone"] = {{1, 2, 3}};
         }},
        {"channel as text",
         [](Json& d) {
             d["elements"][0]["pins"][0]["multiplexer_output"] = {{"channel_number", "3"},
                                                                  {"module_number", 1}};
         }},
        {"PCB a text", [](Json& d) { d["PCB"] = "board"; }},
    };
    for (const auto& [name, change] : faults) {
        // Starts from a valid document each time, so the single change is what makes it fail.
        Json document = duza_document();
        change(document);
        write_file(QString::fromStdString(path("bad.json")), text_of(document));
        EXPECT_THROW(load_board_from_duza(path("bad.json")), SchemaValidationError) << name;
    }
    for (const auto& [name, document] : cases) {
        write_file(QString::fromStdString(path("bad.json")), text_of(document));
        try {
            load_board_from_duza(path("bad.json"));
            ADD_FAILURE() << "accepted: " << name;
        } catch (const SchemaValidationError& e) {
            EXPECT_EQ(e.message().rfind(PREFIX, 0), 0u) << e.message();
            // The text has to go on after the prefix, or the user would learn nothing about the
            // fault.
            EXPECT_GT(e.message().size(), std::string(PREFIX).size()) << name;
            EXPECT_LE(e.message().size(), std::string(PREFIX).size() + MAX_ERR_MSG_LEN) << name;
        }
    }
    // Loads the file written by the last case above, the one with many faults, whose report is
    // long enough to be cut.
    try {
        load_board_from_duza(path("bad.json"));
    } catch (const SchemaValidationError& e) {
        EXPECT_LE(e.message().size(), std::string(PREFIX).size() + MAX_ERR_MSG_LEN)
            << "a long report is cut";
        // At the end of a word, and marked: a cut key or number would read as another one.
        const QString message = QString::fromStdString(e.message());
        // The message must end in a letter, quote, bracket or colon, then a space and three dots.
        // A digit before the dots does not match, so a number cut in half would fail the test.
        EXPECT_TRUE(message.contains(QRegularExpression(QStringLiteral("[a-z'\\]:] \\.\\.\\.$"))))
            << e.message();
        // Positions count from zero, so the fourth pin is [3]. The path shows that the three valid
        // pins before it were passed over.
        EXPECT_EQ(e.message().rfind(std::string(PREFIX) + "<root>[elements][0][pins][3]", 0), 0u)
            << e.message();
    }
}

TEST_F(BoardFileInput, VersionMismatchLoadsWithAWarning) {
    // The document stays valid apart from the version, so the warning must not turn into an error
    // or an empty board.
    Json document = duza_document();
    document["version"] = "2.0";
    write_file(QString::fromStdString(path("v.json")), text_of(document));
    Board board;
    const QString log = test::capture_stderr([&] { board = load_board_from_duza(path("v.json")); });
    EXPECT_TRUE(
        log.contains(QStringLiteral("Module version 1.1.2 does not match version of file 2.0")));
    EXPECT_EQ(board.elements.size(), 1u);
}

TEST_F(BoardFileInput, HostileOrBrokenFilesGiveAClearError) {
    const QByteArray document = text_of(duza_document());
    const QByteArray image = png_bytes(sample_image(qRgb(7, 7, 7)));
    // The archived document must not reach it.
    write_file(dir_.filePath(QStringLiteral("outside.png")), image);
    struct Case {
        const char* name;
        // Names and contents of the archive's files, in the order in which they are written.
        std::vector<std::pair<std::string, QByteArray>> members;  // empty: not an archive
        // Written to the disk as it is when there are no members, although the file keeps its
        // archive extension.
        QByteArray raw;
        std::function<void(const std::string&)> expect;
    };
    // Covers content, paths and names in turn. The value 1e400 is valid JSON but exceeds the
    // largest double, about 1.8e308, so it must be refused and not read as infinity. For the two
    // images outside the archive, outside.png exists and is readable, so the error has to come
    // from where it lies. Unused members with very long names must not stop a load that does not
    // need them.
    const Case cases[] = {
        {"not a zip", {}, "just text, no archive", throws<ValueError>()},
        {"no document", {{"plan.png", image}, {"plan.txt", "{}"}}, {}, throws<FileNotFoundError>()},
        {"invalid JSON", {{"plan.json", "{\"elements\": [,]}"}}, {}, value_error_naming_the_file()},
        {"deep nesting", {{"plan.json", deeply_nested()}}, {}, value_error_naming_the_file()},
        {"number out of range",
         {{"plan.json",
           "{\"elements\": [], \"version\": \"1.1.2\", \"PCB\": "
           "{\"image_resolution_ppcm\": 1e400}}"}},
         {},
         value_error_naming_the_file()},
        {"image outside the archive",
         {{"plan.json", text_of(duza_document({{"pcb_image_path", "../../outside.png"}}))}},
         {},
         throws<ValueError>()},
        {"image by absolute path",
         {{"plan.json", text_of(duza_document(
                            {{"pcb_image_path", dir_.filePath("outside.png").toStdString()}}))}},
         {},
         throws<ValueError>()},
        {"image of another format drawing an outside file",
         {{"plan.json", text_of(duza_document({{"pcb_image_path", "img.png"}}))},
          {"img.png", svg_drawing(dir_.filePath(QStringLiteral("outside.png")))}},
         {},
         error_saying<ValueError>("it is not a PNG, JPEG or BMP image")},
        {"unused members of names no drive takes",
         {{"plan.json", document},
          {std::string(300, 'x') + ".png", image},
          {repeated("a/", 30000) + "plan.png", image}},
         {},
         [](const std::string& file) { EXPECT_FALSE(load_board_from_duza(file).image); }},
        {"named member of a name no drive takes",
         {{"plan.json",
           text_of(duza_document({{"pcb_image_path", std::string(300, 'x') + ".png"}}))},
          {std::string(300, 'x') + ".png", image}},
         {},
         [](const std::string& file) {
             // The member name of 304 characters is longer than common file systems allow, so the
             // image has to be reachable without a file of that name.
             EXPECT_EQ(load_board_from_duza(file).image->pixel(0, 0), qRgb(7, 7, 7));
         }},
        {"unreadable image",
         {{"plan.json", text_of(duza_document({{"pcb_image_path", "img.png"}}))},
          {"img.png", "just text"}},
         {},
         [](const std::string& file) {
             // Builds the check at run time, because the expected message contains the path of the
             // archive. The image is named as in the archive and not by a temporary path.
             error_saying<ValueError>("Cannot read image file 'img.png' of archive '" + file +
                                      "'")(file);
         }},
        {"schema failure",
         {{"plan.json", "{\"elements\": 1, \"version\": \"1.1.2\"}"}},
         {},
         throws<SchemaValidationError>()},
        {"missing named image",
         {{"plan.json", text_of(duza_document({{"pcb_image_path", "plan.png"}}))}},
         {},
         throws<ImageNotFoundError>()},
        {"escaping names",
         {{"../../../evil.json", document}, {"/evil.png", image}},
         {},
         [&](const std::string& file) {
             // Both members are still usable and belong together by their base name, evil. They
             // must load, yet nothing may be written at the places their names point to.
             const Board board = load_board_from_duza(file);
             EXPECT_EQ(board.image->pixel(0, 0), qRgb(7, 7, 7));
             EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("evil.json"))));
             EXPECT_FALSE(QFile::exists(QStringLiteral("/evil.png")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("case.uzf");
        // An empty list of members marks the case as raw bytes instead of an archive.
        if (c.members.empty()) {
            write_file(QString::fromStdString(file), c.raw);
        } else {
            ASSERT_TRUE(test::write_zip(file, c.members));
        }
        c.expect(file);
    }
    // An extraction left by a killed load is cleared by the next one.
    const QString stale = dir_.filePath(QStringLiteral("tmp/tarvel-load-2147483647-AbCdEf"));
    ASSERT_TRUE(QDir().mkpath(stale));
    // The folder is given a file, so clearing it takes a removal with content, not just of an
    // empty directory.
    write_file(stale + QStringLiteral("/plan.json"), document);
    ASSERT_TRUE(test::write_zip(path("plan.uzf"), {{"plan.json", document}}));
    load_board_from_duza(path("plan.uzf"));
    // TearDown would complain about the folder as well; checking here ties its removal to the load
    // just made.
    EXPECT_FALSE(QFileInfo::exists(stale));

    // A missing file must give the same kind of error whether its extension says archive or
    // document.
    EXPECT_THROW(load_board_from_duza(path("missing.uzf")), FileNotFoundError);
    EXPECT_THROW(load_board_from_duza(path("missing.json")), FileNotFoundError);
    write_file(QString::fromStdString(path("broken.json")), "{\"version\": ");
    EXPECT_THROW(load_board_from_duza(path("broken.json")), ValueError);
    // The same depth as in the archive case, but read straight from a plain file, so both ways
    // into the reader are covered.
    write_file(QString::fromStdString(path("deep.json")), deeply_nested());
    value_error_naming_the_file()(path("deep.json"));
}

// A document of one element holding count of the record; records are pins or measurements.
QByteArray document_of(std::size_t count, const char* records) {
    const QByteArray pin = R"({"x": 1, "y": 2, "iv_curves": []})";
    QByteArray text = R"({"version": "1.1.2", "elements": [)";
    // The comparison goes through std::string to compare the characters; two bare pointers would
    // compare addresses.
    if (records == std::string("elements")) {
        // Each repeated record ends with a comma, which the closing element of the document
        // completes. A count of n therefore gives n + 1 elements.
        text += QByteArray(R"({"pins": []}, )").repeated(static_cast<int>(count));
    } else if (records == std::string("pins")) {
        // One pin without a comma closes the list, so a count of n gives n + 1 pins here too.
        text += R"({"pins": [)" + (pin + ", ").repeated(static_cast<int>(count)) + pin + "]}, ";
    } else {
        // The measurements are plain zeros, which are invalid as records. An error about their
        // number therefore shows that counting comes before validation.
        text += R"({"pins": [{"x": 1, "y": 2, "iv_curves": [)" +
                QByteArray("0, ").repeated(static_cast<int>(count)) + "0]}]}, ";
    }
    return text + R"({"pins": []}]})";
}

TEST_F(BoardFileInput, RecordsBeyondAnyBoardAreRefusedBeforeTheyAreRead) {
    // Within the size bound, millions of tiny records took gigabytes (10 million empty elements
    // 3 GB); invalid ones a tree and a validator's run over it first.
    const std::pair<const char*, std::size_t> cases[] = {
        {"elements", MAX_BOARD_ELEMENTS},
        {"pins", MAX_BOARD_PINS},
        {"measurements", MAX_BOARD_MEASUREMENTS},
    };
    for (const auto& [records, bound] : cases) {
        SCOPED_TRACE(records);
        // The document's last element is one more.
        write_file(QString::fromStdString(path("many.json")), document_of(bound, records));
        // The message has to give the bound and the kind of record, for example that the file
        // holds more than so many pins.
        error_saying<ValueError>(std::string("holds more than ") + std::to_string(bound) + " " +
                                 records)(path("many.json"));
        // Loads once more to check that the message names the file and that the error is not a
        // schema failure.
        value_error_naming_the_file()(path("many.json"));
        // Puts the same document into an archive, where the bound must hold as well and the error
        // must name the archive.
        ASSERT_TRUE(
            test::write_zip(path("many.uzf"), {{"plan.json", document_of(bound, records)}}));
        value_error_naming_the_file()(path("many.uzf"));
    }
    // One element fewer plus the closing one gives exactly the bound, which must still load: the
    // limit is the highest number allowed.
    write_file(QString::fromStdString(path("many.json")),
               document_of(MAX_BOARD_ELEMENTS - 1, "elements"));
    EXPECT_EQ(load_board_from_duza(path("many.json")).elements.size(), MAX_BOARD_ELEMENTS);
}

TEST_F(BoardFileInput, ArchivedMembersAreBoundByTheirOwnLimits) {
    // A document above its own bound used to load within the bound of the whole archive.
    const std::string file = path("big.uzf");
    // Each size is one byte above the limit of its kind of member, so the limits are tested
    // separately and at their edge.
    const std::pair<std::string, qint64> cases[] = {{"plan.json", MAX_PLAN_DOCUMENT_SIZE + 1},
                                                    {"plan.png", MAX_BOARD_IMAGE_FILE_SIZE + 1}};
    for (const auto& [member, declared] : cases) {
        SCOPED_TRACE(member);
        // The member really holds 1000 bytes; just its declared size is raised later. The test
        // thus needs no large file, and the refusal has to rest on the declared size.
        std::vector<std::pair<std::string, QByteArray>> members{{member, QByteArray(1000, ' ')}};
        // The image case needs a valid document beside it, or the load would fail for lack of one
        // before the image matters.
        if (member != "plan.json") {
            members.emplace_back("plan.json", text_of(duza_document()));
        }
        ASSERT_TRUE(test::write_zip(file, members));
        ASSERT_TRUE(test::declare_size(file, static_cast<quint32>(declared)));
        error_saying<ValueError>("is too large")(file);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Reads the address space in use from the line "VmSize:" of Linux's process status, given in units
// of 1024 bytes. Dropping the 7 characters of the label and trimming leaves a number and its unit,
// and the first word is the number. Returns 0 if the line is not found.
long virtual_size_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            return line.mid(7).trimmed().split(' ').front().toLong();
        }
    }
    return 0;
}

// The exit status of loading the file with 200 MB more address space than in use: 3 for the
// error that says memory ran out.
int load_with_memory_limit(const std::string& path) {
    // Adds 200 x 1024 KiB to the present use and turns the sum into bytes, the unit of the limit.
    // A fixed limit would depend on how much the libraries have already mapped.
    const rlim_t limit = static_cast<rlim_t>(virtual_size_kib() + 200 * 1024) * 1024;
    // Sets the soft and the hard limit alike, and an ordinary process cannot raise a hard limit
    // again. This function is therefore for a child process that ends right after it.
    const rlimit memory{limit, limit};
    setrlimit(RLIMIT_AS, &memory);
    try {
        load_board_from_duza(path);
    } catch (const OSError& e) {
        // The exit status is all the parent sees, so each outcome has its own: 3 for the expected
        // message, 4 for another system error, 5 for any other exception and 6 for a load that
        // succeeded.
        return e.message().find("memory") != std::string::npos ? 3 : 4;
    } catch (...) {
        return 5;
    }
    return 6;
}

#endif

TEST(BoardFileMemory, RunningOutOfMemoryIsAnErrorNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more than the limit";
#else
    // 40 MB of zone points of three numbers, within every bound on the records but invalid:
    // hundreds of MB once parsed and made a tree for the report, above the limit set below.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.json"));
    QByteArray text =
        R"({"version": "1.1.2", "elements": [{"pins": [], "bounding_zone": [[1, 2, 3])";
    // Reserves the full size at once, so that growing the text does not copy it again and again.
    text.reserve(40 << 20);
    // Each step adds 11 characters, so reaching 41,943,040 takes about 3.8 million points. Every
    // point has three numbers where two are allowed, which makes the document invalid and leads to
    // the report.
    while (text.size() < (40 << 20)) {
        text += R"(, [1, 2, 3])";
    }
    text += "]}]}";
    write_file(path, text);
    // Gives the 40 MB back before the exit check starts, as the text is on the disk by now and
    // would otherwise count towards the memory in use.
    text.clear();
    text.squeeze();
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style runs this test again in the child, which writes a directory of its
    // own; the child removes it, as _Exit runs no destructor.
    EXPECT_EXIT(
        {
            const int code = load_with_memory_limit(path.toStdString());
            dir.remove();
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(3), "");
#endif
}

TEST(SchemaValidation, FailuresAreNeverMistaken) {
    // The validator fails a "false" schema without a message of its own.
    EXPECT_NE(schema_violations(Json::object(), Json(false)), "");
    EXPECT_EQ(schema_violations(Json::object(), Json(true)), "");
    QTemporaryDir dir;
    const std::string missing = dir.filePath(QStringLiteral("none.schema.json")).toStdString();
    try {
        // The schema belongs to the program and not to the user's file, so its absence must be a
        // runtime error. Callers would take a missing-file error for a missing board.
        validate_json(Json::object(), missing);
        ADD_FAILURE() << "validated without a schema";
    } catch (const FileNotFoundError&) {
        ADD_FAILURE() << "a missing schema reads as a missing board file";
    } catch (const RuntimeError&) {
    }
    // A number and the same digit as text differ in type alone, which shows that the schema is
    // applied to the value and that the two outcomes are kept apart.
    const Json schema = Json::parse(R"({"properties": {"y": {"type": "number"}}})");
    EXPECT_EQ(schema_violations(Json{{"y", 1}}, schema), "");
    EXPECT_NE(schema_violations(Json{{"y", "1"}}, schema), "");
}

}  // namespace
}  // namespace tarvel::core
