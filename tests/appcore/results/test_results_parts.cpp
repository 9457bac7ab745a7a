// The parts a board test is recorded with: its curves kept exactly, the URL of its database,
// its verdict, the hash that tells plans apart, and the report made again from what was kept.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <limits>

#include "appcore/report/report_csv.h"
#include "appcore/report/report_html.h"
#include "appcore/results/board_test.h"
#include "appcore/results/measurement_blob.h"
#include "appcore/results/plan_hash.h"
#include "appcore/results/results_report.h"
#include "appcore/results/results_store.h"
#include "appcore/results/results_url.h"
#include "core/errors.h"
#include "tests/appcore/report/report_fixtures.h"

namespace tarvel::appcore::results {
namespace {

// Compares bytes because == on doubles would not do: NaN is unequal to itself, and -0.0 equals
// 0.0. The sizes are compared first so that memcmp() never reads past the shorter vector.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(MeasurementBlob, KeepsEveryValueToTheBit) {
    // The smallest positive double, which turns into 0 wherever values are narrowed or denormals
    // are flushed.
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Values that an inexact format would lose: the sign of -0.0, NaN and infinity, 1/3 if written
    // with too few digits, and 1e-300 and 5e307, which lie outside the range of a float.
    const core::Measurement measurement(
        core::MeasurementSettings(100000, 47.5, 12.0, 10000, 0.25),
        core::IVCurve({-0.0, tiny, 1e-300, std::numeric_limits<double>::quiet_NaN()},
                      {1.0 / 3.0, -12.0, std::numeric_limits<double>::infinity(), 5e307}),
        std::nullopt, false, true);
    const core::Measurement read = measurement_from_blob(measurement_blob(measurement));
    EXPECT_EQ(read.settings, measurement.settings);
    // The flag may also be unset, and an unset one is not equal to false, so this shows that the
    // two are kept apart.
    EXPECT_EQ(read.is_dynamic, false);
    EXPECT_EQ(read.is_reference, true);
    EXPECT_TRUE(same_bits(read.ivc.currents, measurement.ivc.currents));
    EXPECT_TRUE(same_bits(read.ivc.voltages, measurement.ivc.voltages));
}

TEST(MeasurementBlob, RefusesWhatIsNotOne) {
    const QByteArray good = measurement_blob(core::Measurement(
        core::MeasurementSettings(10000, 475, 5.0, 100), core::IVCurve({0, 1, 2}, {0, 1, 2})));
    QByteArray other_format = good;
    // The first byte tells the format, and a blob with another one must be refused rather than
    // read as if it were known.
    other_format[0] = 2;
    QByteArray more_points = good;
    // Claims more currents than the three that are stored, so reading must check the count against
    // the bytes that are there.
    more_points[36] = 4;  // the number of currents
    // Covers empty input, foreign bytes, a blob cut off early and one that ends in the middle of
    // its last value. Each has to end in a ValueError, not in a shorter curve.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("not a curve at all, long enough to read"), good.left(50),
          good.chopped(4), other_format, more_points}) {
        EXPECT_THROW(measurement_from_blob(bad), ValueError) << bad.toHex().toStdString();
    }
}

TEST(ResultsUrl, ReadsTheTwoKindsAndKeepsPasswordsOut) {
    // The path is cleaned on reading, so the step through ".." disappears.
    const ResultsUrl file = parse_results_url(QStringLiteral("sqlite:/data/../data/r.sqlite"));
    EXPECT_EQ(file.kind, ResultsUrl::Kind::SQLITE);
    EXPECT_EQ(file.path, "/data/r.sqlite");

    // Reading decodes %20 to a space and takes the brackets off the IPv6 address, which belong to
    // the URL's syntax and not to the host.
    const ResultsUrl server = parse_results_url(
        QStringLiteral("postgresql://line%201@[::1]:5433/results?sslmode=require&service=lab"));
    EXPECT_EQ(server.kind, ResultsUrl::Kind::POSTGRESQL);
    EXPECT_EQ(server.user, "line 1");
    EXPECT_EQ(server.host, "::1");
    EXPECT_EQ(server.port, 5433);
    EXPECT_EQ(server.database, "results");
    ASSERT_EQ(server.options.size(), 2u);
    // Options keep the order of the URL, so service comes second.
    EXPECT_EQ(server.options[1], std::make_pair(QStringLiteral("service"), QStringLiteral("lab")));
    // What display() prints can be parsed again and prints the same, so a displayed URL can be
    // used as an input.
    EXPECT_EQ(parse_results_url(server.display()).display(), server.display());

    // Each URL is paired with a piece of the message it must give. In the third, %3B and %3D
    // decode to a semicolon and an equals sign; Qt separates connection options by semicolons, so
    // the value would bring in a host option of its own. The one with "port" for a number cannot
    // be parsed at all, and its message must still leave out the password.
    const struct {
        const char* url;
        const char* reason;
    } refused[] = {
        {"postgresql://line1:secret@db/results", "a password must not be written"},
        {"postgresql://db/results?password=secret", "a password must not be written"},
        {"postgresql://db/results?sslmode=require%3Bhost%3Devil", "cannot carry"},
        {"postgresql://db/results?krbsrvname=x", "unknown option 'krbsrvname'"},
        {"mysql://db/results", "give \"sqlite:PATH\""},
        {"postgresql://line1:secret@db:port/results", "not a valid URL"},
        {"sqlite:", "no database file"},
        {"results.sqlite", "give \"sqlite:PATH\""},
    };
    for (const auto& [url, reason] : refused) {
        try {
            parse_results_url(QString::fromUtf8(url));
            // Reached only when parsing did not throw, which is the failure here.
            ADD_FAILURE() << url;
        } catch (const ValueError& error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
            // Checked for every entry, as these messages may end up in logs or on a screen.
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
        }
    }
}

TEST(BoardVerdict, AFailureFailsAndAGapLeavesTheBoardNotComplete) {
    using report::Verdict;
    // Makes bare pins that carry nothing but a verdict, which is all these cases vary.
    const auto pins = [](std::initializer_list<Verdict> verdicts) {
        std::vector<PinResult> result;
        for (Verdict verdict : verdicts) {
            result.emplace_back().verdict = verdict;
        }
        return result;
    };
    // A board without pins has shown nothing, so it must not count as passed.
    EXPECT_EQ(board_verdict(pins({})), BoardVerdict::NOT_COMPLETE);
    EXPECT_EQ(board_verdict(pins({Verdict::PASSED, Verdict::PASSED})), BoardVerdict::PASSED);
    EXPECT_EQ(board_verdict(pins({Verdict::PASSED, Verdict::NOT_COMPARABLE})),
              BoardVerdict::NOT_COMPLETE);
    // The failure outweighs the gap even though the gap comes first.
    EXPECT_EQ(board_verdict(pins({Verdict::NOT_COMPARABLE, Verdict::FAILED})),
              BoardVerdict::FAILED);
}

TEST(PlanHash, FollowsTheReferenceCurvesAlone) {
    namespace fx = test;
    const core::Board plan = fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                                           {fx::reference_measurement(fx::resistor_curve(2000))}});
    core::Board scanned = plan;
    // A scan adds its measurement behind the reference one. Neither this nor the image below may
    // alter the hash, or a plan would look like another one after each use.
    scanned.elements[0].pins[1].measurements.push_back(
        fx::test_measurement(fx::resistor_curve(2100)));
    scanned.image = QImage(8, 8, QImage::Format_RGB32);
    core::Board changed = plan;
    // Measurement 0 is the reference curve. The point must have a current other than 0, since
    // scaling 0 would change nothing and the hashes would rightly be equal.
    changed.elements[0].pins[1].measurements[0].ivc.currents[3] *= 1.001;

    EXPECT_EQ(plan_hash(scanned), plan_hash(plan));
    EXPECT_NE(plan_hash(changed), plan_hash(plan));
    EXPECT_EQ(plan_hash(plan).size(), 64);
}

TEST(RecordedReport, IsTheReportOfTheBoardWhenItWasTested) {
    namespace fx = test;
    // Pin 1 matches and pin 2 fails at 4000 against 1000. Pin 3 has no test curve, and the fourth
    // test pin has no partner in the reference.
    const core::Board reference =
        fx::board_of({{fx::reference_measurement(fx::resistor_curve(1000))},
                      {fx::reference_measurement(fx::resistor_curve(1000))},
                      {fx::reference_measurement(fx::capacitor_curve(1e-6))}});
    const core::Board tested = fx::board_of({{fx::test_measurement(fx::resistor_curve(1000))},
                                             {fx::test_measurement(fx::resistor_curve(4000))},
                                             {},
                                             {fx::test_measurement(fx::resistor_curve(3000))}});
    const report::BoardComparison comparison = report::compare_boards(reference, tested, 0.15);
    // One failed and two not comparable, so the round trip below covers each kind of result, a pin
    // without a partner included.
    ASSERT_EQ(comparison.failed + comparison.not_comparable, 3);

    // The unequal pin counts must give notes; with none, equal reports would not show that notes
    // are kept.
    ASSERT_FALSE(comparison.shape_notes.isEmpty());
    BoardTestHeader header;
    header.started = header.ended = QDateTime::currentDateTimeUtc();
    const BoardTest test = make_board_test(comparison, header);
    // As the store gives it back.
    QTemporaryDir dir;
    // Declared after dir, so the store is destroyed first and its database file is closed before
    // the directory is deleted.
    ResultsStore store(parse_results_url("sqlite:" + dir.filePath("r.sqlite")));
    const BoardTest read = store.load(store.record(test));
    EXPECT_EQ(test.verdict, BoardVerdict::FAILED);
    // The CSV covers each pin's row. It is compared as std::string so that a mismatch is printed
    // as readable text.
    EXPECT_EQ(report::report_csv(comparison_of(read)).toStdString(),
              report::report_csv(comparison).toStdString());
    // Asks for the passed pins to be drawn too, so the page also depends on the stored curves of
    // pins that are otherwise left out.
    const report::ReportPage page{QStringLiteral("ref.uzf"), QStringLiteral("test.uzf"), true};
    EXPECT_EQ(report::report_html(comparison_of(read), std::nullopt, page),
              report::report_html(comparison, std::nullopt, page));
    // The reports show only formatted values, so the counts and one curve are also compared
    // directly.
    const report::BoardComparison again = comparison_of(read);
    EXPECT_EQ(again.failed, comparison.failed);
    EXPECT_EQ(again.not_comparable, comparison.not_comparable);
    EXPECT_EQ(again.pins[1].test->ivc, comparison.pins[1].test->ivc);
}

}  // namespace
}  // namespace tarvel::appcore::results
