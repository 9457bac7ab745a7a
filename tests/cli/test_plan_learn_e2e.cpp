// tarvel-cli plan learn run as a test engineer would: plans of good boards measured through
// the stand-ins' model, learnt, then a board with a resistor 30 % high compared.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "core/filemanager/board_files.h"
#include "tests/appcore/report/good_boards.h"
#include "tests/support/program_run.h"

namespace {

using tarvel::core::Board;

class PlanLearn : public ::testing::Test {
  protected:
    void SetUp() override {
        tarvel::test::GoodBoards boards(11);
        save("ref.uzf", boards.next(true));
        for (int k = 1; k <= 5; ++k) {
            save(QStringLiteral("good%1.uzf").arg(k), boards.next(false));
        }
        save("further.uzf", boards.next(false));
        save("faulty.uzf", boards.next(false, {{0, 1.3}}));
        Board other_modes = boards.next(false);
        other_modes.elements[4].pins[0].measurements[0].settings.probe_signal_frequency = 1000;
        save("other_modes.uzf", other_modes);
    }

    void save(const QString& name, const Board& board) const {
        tarvel::core::save_board_to_duza(path(name).toStdString(), board);
    }

    QString path(const QString& name) const { return work_.filePath(name); }

    QStringList paths(const QStringList& names) const {
        QStringList result;
        for (const QString& name : names) {
            result << path(name);
        }
        return result;
    }

    tarvel::test::ProgramRun run(const QString& command, const QStringList& arguments) const {
        return tarvel::test::run_program(QStringLiteral("tarvel-cli"),
                                         QStringList{"plan", command} + arguments,
                                         QProcessEnvironment::systemEnvironment(), work_.path());
    }

    const QStringList good_ = {"good1.uzf", "good2.uzf", "good3.uzf", "good4.uzf", "good5.uzf"};
    QTemporaryDir work_;
};

TEST_F(PlanLearn, LearntPlanFailsTheFaultThatTheScorePasses) {
    const auto learnt =
        run("learn", paths(QStringList{"ref.uzf"} + good_) + QStringList{"-o", path("learnt")});
    ASSERT_EQ(learnt.status, 0) << learnt.err.toStdString();
    EXPECT_EQ(learnt.out, path("learnt.uzf") + "\n");
    EXPECT_TRUE(learnt.err.contains("tarvel-cli: learnt 8 pins from 5 good boards"))
        << learnt.err.toStdString();

    // The samples are no measurements of the pin: a reader that knows only those sees the
    // reference plan.
    const Board board = tarvel::core::load_board_from_duza(path("learnt.uzf").toStdString());
    const Board reference = tarvel::core::load_board_from_duza(path("ref.uzf").toStdString());
    for (std::size_t e = 0; e < board.elements.size(); ++e) {
        EXPECT_EQ(board.elements[e].pins[0].measurements,
                  reference.elements[e].pins[0].measurements);
        EXPECT_EQ(board.elements[e].pins[0].learnt_samples.size(), 5u);
    }
    EXPECT_EQ(run("validate", {path("learnt.uzf")}).status, 0);
    const auto info = run("info", {path("learnt.uzf")});
    EXPECT_TRUE(info.out.contains("\"learnt_samples\": 5")) << info.out.toStdString();

    const auto by_score = run("compare", {path("ref.uzf"), path("faulty.uzf")});
    EXPECT_EQ(by_score.status, 0) << by_score.err.toStdString();
    // The open pin's noise may be read as a difference of a pass: only the counts matter here.
    EXPECT_TRUE(by_score.out.startsWith("8 passed") &&
                by_score.out.contains(", 0 failed, 0 not comparable"))
        << by_score.out.toStdString();

    const auto by_spread = run("compare", {path("learnt.uzf"), path("faulty.uzf"), "--csv",
                                           path("r.csv"), "--html", path("r.html")});
    EXPECT_EQ(by_spread.status, 3) << by_spread.err.toStdString();
    EXPECT_TRUE(by_spread.out.startsWith("7 passed") &&
                by_spread.out.contains(", 1 failed, 0 not comparable (pass below 15%)\n"
                                       "note: 6 pins judged against the spread of the good "
                                       "boards learnt on them\n"))
        << by_spread.out.toStdString();
    QFile csv(path("r.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split('\n');
    EXPECT_TRUE(rows[1].contains(",failed,\"resistance 1.") &&
                rows[1].contains(",learnt spread,\"outside the spread of 5 good boards: "
                                 "resistance 1."))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[2].contains(",passed,") &&
                rows[2].contains(",learnt spread,\"within the spread of 5 good boards: "))
        << rows[2].toStdString();

    // The page draws the failing pin over the good boards' curves and says which rule judged.
    QFile html(path("r.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_EQ(page.count("<polyline class=\"good\""), 5);
    EXPECT_TRUE(page.contains("━ good boards"));
    EXPECT_TRUE(
        page.contains("<span class=\"rule\">learnt spread: outside the spread of 5 good "
                      "boards: resistance 1."));

    const auto further = run("compare", {path("learnt.uzf"), path("further.uzf")});
    EXPECT_EQ(further.status, 0) << further.out.toStdString();
    EXPECT_TRUE(further.out.contains(", 0 failed, 0 not comparable")) << further.out.toStdString();
}

TEST_F(PlanLearn, BadInputIsRefusedWithItsReasonAndNothingIsWritten) {
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"ref.uzf", "good1.uzf"}, "1 good board gives no spread to learn: at least 2 are needed"},
        {{"ref.uzf", "good1.uzf", "other_modes.uzf"},
         "good board 'other_modes.uzf', element 5 (D1), pin 1: measured with other "
         "modes (1kHz 5V 2.5mA) than the reference (100Hz 5V 2.5mA)"},
        {{"ref.uzf", "good1.uzf", "good2.uzf", "good1.uzf"}, "is given twice"},
        {{"ref.uzf", "good1.uzf", "ref.uzf"}, "is the reference plan"},
    };
    for (const auto& c : cases) {
        const auto result = run("learn", paths(c.arguments) + QStringList{"-o", path("out.uzf")});
        EXPECT_EQ(result.status, 1) << c.error;
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.error))) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_FALSE(QFile::exists(path("out.uzf"))) << c.error;
    }
    const QByteArray good = [&] {
        QFile file(path("good1.uzf"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    const auto over_good = run("learn", paths({"ref.uzf", "good1.uzf", "good2.uzf"}) +
                                            QStringList{"-o", path("good1.uzf")});
    EXPECT_EQ(over_good.status, 1);
    EXPECT_TRUE(over_good.err.contains("is the plan of good board")) << over_good.err.toStdString();
    QFile after(path("good1.uzf"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), good);
    EXPECT_EQ(run("learn", paths({"ref.uzf", "good1.uzf", "good2.uzf"})).status, 2);
}

}  // namespace
