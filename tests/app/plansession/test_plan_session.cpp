// The plan session driven as the windows drive it, without any window: one table of journeys
// over a plan directory of the test's own.

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/plansession/plan_session.h"
#include "core/filemanager/board_files.h"

namespace tarvel::app {
namespace {

core::Pin pin_of(double ohms) {
    std::vector<double> currents, voltages;
    for (int k = 0; k < 50; ++k) {
        const double v = 4.0 * std::sin(2.0 * M_PI * k / 49);
        voltages.push_back(v);
        currents.push_back(v / ohms);
    }
    core::MeasurementSettings settings(100000, 1000.0, 5.0, 100.0);
    return core::Pin(0.0, 0.0, std::nullopt,
                     {core::Measurement(settings, core::IVCurve(currents, voltages), std::nullopt,
                                        std::nullopt, true)});
}

class Journey {
  public:
    // `placed`: the instrument's way, plans in a directory; else chosen in dialogs.
    explicit Journey(bool placed) {
        PlanPlaces places;
        places.save_as_dialog = !placed;
        places.default_dir = dir.filePath("Reference");
        places.reference_path = [this, placed]() -> std::optional<QString> {
            if (placed) {
                return drive_in ? std::optional<QString>(dir.filePath("drive")) : std::nullopt;
            }
            return remembered;
        };
        places.remember_path = [this](const std::optional<QString>& path) { remembered = path; };
        session = std::make_unique<PlanSession>(places);
        QDir().mkpath(dir.filePath("drive"));
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !session->busy(); }, 20000));
    }
    // Writes the plan in memory with one more pin, as the window's "add pin" does.
    void add(double ohms, const std::optional<QString>& chosen = std::nullopt) {
        std::optional<PlanLocation> plan = session->find_plan(chosen);
        ASSERT_TRUE(plan);
        session->append_pin(*plan, pin_of(ohms));
        settle();
    }
    std::size_t pins_on_disk(const QString& path) const {
        return core::load_board_from_duza(path.toStdString()).elements.at(0).pins.size();
    }

    QTemporaryDir dir;
    std::optional<QString> remembered;
    bool drive_in = true;
    std::unique_ptr<PlanSession> session;
};

struct Case {
    const char* name;
    bool placed;
    std::function<void(Journey&)> run;
};

// Each journey ends with its own checks.
const Case JOURNEYS[] = {
    {"write: the first pin creates the plan file and names it", true,
     [](Journey& j) {
         QSignalSpy names(j.session.get(), &PlanSession::plan_name_changed);
         j.add(1000.0);
         EXPECT_EQ(j.pins_on_disk(j.file("drive/board.uzf")), 1u);
         EXPECT_FALSE(j.session->file_not_found());
         ASSERT_GE(names.size(), 1);
         EXPECT_EQ(names.last().at(0).toString(), "board.uzf");
     }},
    {"add and walk: the pin index stays within the plan", true,
     [](Journey& j) {
         for (double ohms : {1000.0, 2000.0, 3000.0}) {
             j.add(ohms);
         }
         EXPECT_EQ(j.pins_on_disk(j.file("drive/board.uzf")), 3u);
         EXPECT_EQ(j.session->pin_index(), 2);
         QSignalSpy left(j.session.get(), &PlanSession::pin_left);
         EXPECT_EQ(j.session->move_pin(5, 3), 2);
         EXPECT_EQ(j.session->move_pin(-1, 3), 1);
         EXPECT_EQ(j.session->move_pin(-9, 3), 0);
         EXPECT_EQ(j.session->move_pin(1, 0), 0);
         j.session->set_pin_index(2);
         j.session->set_pin_index(2);
         // Each pin left once, a move that stays on the pin leaves nothing.
         ASSERT_EQ(left.size(), 3);
         EXPECT_EQ(left[0][0].toInt(), 2);
         EXPECT_EQ(left[1][0].toInt(), 1);
         EXPECT_EQ(left[2][0].toInt(), 0);
     }},
    {"save as: the plan moves to the new file, and later saves go there", false,
     [](Journey& j) {
         j.remembered = j.file("first.uzf");
         j.add(1000.0);
         j.add(2000.0, j.file("second.uzf"));
         EXPECT_EQ(j.session->path(), j.file("second.uzf"));
         EXPECT_EQ(j.remembered, j.file("second.uzf"));
         j.add(3000.0);
         EXPECT_EQ(j.pins_on_disk(j.file("second.uzf")), 3u);
         EXPECT_EQ(j.pins_on_disk(j.file("first.uzf")), 1u);
     }},
    // A target that cannot be written (here a directory of that name: the tests may run as
    // root, for whom no permission bit refuses a write).
    {"a failed save as: plan, file, name and where later saves go are as before", false,
     [](Journey& j) {
         ASSERT_TRUE(QDir().mkpath(j.file("taken/copy.uzf")));
         j.remembered = j.file("plan.uzf");
         j.add(1000.0);
         QSignalSpy failed(j.session.get(), &PlanSession::write_failed);
         QSignalSpy names(j.session.get(), &PlanSession::plan_name_changed);
         j.add(2000.0, j.file("taken/copy.uzf"));
         ASSERT_EQ(failed.size(), 1);
         EXPECT_TRUE(failed[0][1].toString().contains("Is a directory"))
             << failed[0][1].toString().toStdString();
         EXPECT_TRUE(failed[0][2].toBool());
         EXPECT_TRUE(names.isEmpty());
         EXPECT_EQ(j.session->path(), j.file("plan.uzf"));
         EXPECT_EQ(j.remembered, j.file("plan.uzf"));
         EXPECT_EQ(j.session->element()->pins.size(), 1u);
         j.add(3000.0);
         EXPECT_EQ(j.pins_on_disk(j.file("plan.uzf")), 2u);
     }},
    {"open: the file's plan replaces the one in memory; an unreadable one keeps it", false,
     [](Journey& j) {
         core::save_board_to_duza(j.file("other.uzf").toStdString(),
                                  core::Board({core::Element({pin_of(1.0), pin_of(2.0)})}));
         j.remembered = j.file("plan.uzf");
         j.add(1000.0);
         ASSERT_TRUE(j.session->find_plan(j.file("other.uzf"), true));
         EXPECT_EQ(j.session->element()->pins.size(), 2u);
         EXPECT_EQ(j.remembered, j.file("other.uzf"));
         QFile bad(j.file("bad.uzf"));
         ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
         bad.write("not a plan");
         bad.close();
         const std::optional<PlanLocation> kept = j.session->find_plan(j.file("bad.uzf"), true);
         EXPECT_EQ(j.session->last_find(), FindOutcome::KEPT_PREVIOUS);
         EXPECT_EQ(kept->path, j.file("other.uzf"));
         EXPECT_EQ(j.remembered, j.file("other.uzf"));
     }},
    {"save a pin: the current pin is replaced, the others stay", true,
     [](Journey& j) {
         for (double ohms : {1000.0, 2000.0, 3000.0}) {
             j.add(ohms);
         }
         j.session->move_pin(-1, 3);
         j.session->replace_current_pin(*j.session->find_plan(), pin_of(9000.0));
         j.settle();
         const core::Board saved =
             core::load_board_from_duza(j.file("drive/board.uzf").toStdString());
         ASSERT_EQ(saved.elements[0].pins.size(), 3u);
         EXPECT_EQ(saved.elements[0].pins[1], pin_of(9000.0));
         EXPECT_EQ(saved.elements[0].pins[2], pin_of(3000.0));
         EXPECT_EQ(j.session->pin_index(), 1);
     }},
    {"save a pin over learnt good boards: they stay with the new reference", true,
     [](Journey& j) {
         j.add(1000.0);
         std::optional<PlanLocation> plan = j.session->find_plan();
         const core::Measurement good = pin_of(1010.0).measurements.front();
         plan->element->pins[0].learnt_samples = {good, good};
         j.session->write(plan->path, j.session->board_with(*plan->element, true));
         j.settle();
         j.session->replace_current_pin(*j.session->find_plan(), pin_of(1020.0));
         j.settle();
         const core::Board saved =
             core::load_board_from_duza(j.file("drive/board.uzf").toStdString());
         EXPECT_EQ(saved.elements[0].pins[0].measurements, pin_of(1020.0).measurements);
         EXPECT_EQ(saved.elements[0].pins[0].learnt_samples,
                   (std::vector<core::Measurement>{good, good}));
     }},
    {"pull and plug: nothing is read or written until a plan is chosen", true,
     [](Journey& j) {
         j.add(1000.0);
         j.session->drive_pulled();
         EXPECT_FALSE(j.session->board());
         j.session->begin_choice();
         EXPECT_FALSE(j.session->find_plan());
         EXPECT_TRUE(j.session->file_not_found());
         j.session->choice_made(QStringLiteral("line 5.uzf"));
         j.add(2000.0);
         EXPECT_EQ(j.pins_on_disk(j.file("drive/line 5.uzf")), 1u);
         EXPECT_EQ(j.pins_on_disk(j.file("drive/board.uzf")), 1u);
     }},
    {"cancel: a choice ended without a name takes the default plan", true,
     [](Journey& j) {
         j.session->begin_choice();
         j.session->choice_made(std::nullopt);
         EXPECT_EQ(j.session->board_name(), PlanSession::DEFAULT_BOARD_NAME);
         EXPECT_EQ(j.session->pin_index(), 0);
         j.add(1000.0);
         EXPECT_TRUE(QFile::exists(j.file("drive/board.uzf")));
     }},
    {"fail: a drive gone under the plan says so and keeps the plan in memory", true,
     [](Journey& j) {
         j.add(1000.0);
         ASSERT_TRUE(QDir(j.file("drive")).removeRecursively());
         QSignalSpy failed(j.session.get(), &PlanSession::write_failed);
         j.session->write(j.file("drive/board.uzf"),
                          j.session->board_with(core::Element({pin_of(5.0)}), true));
         j.settle();
         ASSERT_EQ(failed.size(), 1);
         EXPECT_FALSE(failed[0][2].toBool());
         EXPECT_EQ(j.session->element()->pins.size(), 1u);
     }},
    {"busy: operations during a write wait their turn in order and see the written plan", true,
     [](Journey& j) {
         std::optional<PlanLocation> plan = j.session->find_plan();
         ASSERT_TRUE(plan);
         std::vector<std::size_t> seen;
         j.session->write(plan->path, j.session->board_with(core::Element({pin_of(1.0)}), false));
         EXPECT_TRUE(j.session->busy());
         j.session->when_idle([&] { seen.push_back(j.session->element()->pins.size()); });
         j.session->when_idle([&] {
             j.session->drive_pulled();
             seen.push_back(j.session->board() ? 1u : 0u);
         });
         EXPECT_TRUE(seen.empty());
         j.settle();
         EXPECT_EQ(seen, (std::vector<std::size_t>{1u, 0u}));
     }},
};

TEST(PlanSession, Journeys) {
    for (const Case& c : JOURNEYS) {
        SCOPED_TRACE(c.name);
        Journey journey(c.placed);
        ASSERT_TRUE(journey.dir.isValid());
        c.run(journey);
    }
}

// A save killed midway leaves its work directory beside the plan; the session removes it when
// asked (at start and when the drive comes back), not only at the next save.
TEST(PlanSession, RemovesWhatAKilledSaveLeftOnTheDrive) {
    Journey journey(true);
    const QString stale = journey.file("drive/.tarvel-save-999999999-abcdef");
    ASSERT_TRUE(QDir().mkpath(stale + "/deep"));
    const QString unrelated = journey.file("drive/.tarvel-keep");
    ASSERT_TRUE(QDir().mkpath(unrelated));
    journey.session->remove_unfinished_saves();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
}

}  // namespace
}  // namespace tarvel::app
