// Good boards learnt in the desktop window: "Добавить эталон" keeps the live curve as a learnt
// sample of the pin (refusing what is no good board's curve), and the test tab fails a live
// curve outside the pin's spread even where its score passes, in colour and in sound.

#include <QPushButton>
#include <QTabWidget>

#include "core/filemanager/board_files.h"
#include "tests/app/gui/plan_work.h"
#include "tests/app/gui/window_fixture.h"

namespace tarvel::app::test {
namespace {

using GoodBoards = WindowFixture;

constexpr const char* GOOD = "#73d216";
constexpr const char* BAD = "#cc0000";

TEST_F(GoodBoards, AddedGoodBoardsJudgeTheTestTabWherePinsHaveThem) {
    const QString plan = path("plan.uzf");
    files->set_last_reference_path(plan);
    const auto click = [this](const char* name) {
        QTest::mouseClick(widget<QPushButton>(name), Qt::LeftButton);
        wait_for_plan_work(*window);
    };
    const auto samples = [&plan] {
        return core::load_board_from_duza(plan.toStdString())
            .elements.at(0)
            .pins.at(0)
            .learnt_samples.size();
    };
    deliver(resistor_curve(1000.0), std::nullopt);
    window->tab_widget->setCurrentIndex(index_of_tab(TabName::WRITE_PLAN_TAB));
    wait_for_plan_work(*window);
    deliver_drawn(resistor_curve(1000.0), std::nullopt);
    click("push_button_save_write_plan");
    EXPECT_EQ(widget<QLabel>("label_learnt_samples_write_plan")->text(), "Эталонов: 0");

    for (const double ohms : {1010.0, 990.0}) {
        deliver_drawn(resistor_curve(ohms), std::nullopt);
        click("push_button_add_good_board_write_plan");
    }
    EXPECT_EQ(samples(), 2u);
    EXPECT_EQ(widget<QLabel>("label_learnt_samples_write_plan")->text(), "Эталонов: 2");
    EXPECT_TRUE(window->informed.isEmpty());

    // A curve that fails by the score is no good board's: refused with the reason, not kept.
    deliver_drawn(resistor_curve(9000.0), std::nullopt);
    click("push_button_add_good_board_write_plan");
    ASSERT_EQ(window->informed.size(), 1);
    EXPECT_TRUE(window->informed.front().startsWith("Эталон не добавлен.\n"));
    EXPECT_GT(window->informed.front().size(), QStringLiteral("Эталон не добавлен.\n").size());
    EXPECT_EQ(samples(), 2u);
    // A curve measured under other modes than the window's is not kept under its modes.
    window->set_curves(resistor_curve(1000.0), std::nullopt, window->frequency(),
                       appcore::Voltage::VOLTAGE_12V, window->current());
    click("push_button_add_good_board_write_plan");
    ASSERT_EQ(window->informed.size(), 2);
    EXPECT_EQ(window->informed.back(), "Кривая ещё не измерена в выбранном режиме. Повторите.");
    EXPECT_EQ(samples(), 2u);

    // A second pin without good boards.
    click("push_button_new_point_write_plan");
    deliver_drawn(resistor_curve(1000.0), std::nullopt);
    click("push_button_save_write_plan");
    EXPECT_EQ(widget<QLabel>("label_learnt_samples_write_plan")->text(), "Эталонов: 0");

    window->tab_widget->setCurrentIndex(index_of_tab(TabName::TEST_PLAN_TAB));
    wait_for_plan_work(*window);
    click("push_button_left_test_plan");
    ASSERT_EQ(window->pin_index(), 0);
    // A resistor at 1.3 × passes the score but lies outside the good boards' spread: red, and
    // no match is sounded for it.
    window->played.clear();
    deliver_drawn(resistor_curve(1300.0), std::nullopt);
    EXPECT_FALSE(window->played.contains("test"));
    ASSERT_TRUE(window->score().has_value());
    EXPECT_LT(*window->score(), 0.15);
    EXPECT_TRUE(window->score().is_outside_spread());
    EXPECT_TRUE(score_label().contains(BAD));
    EXPECT_TRUE(widget<QLabel>("label_score")->toolTip().startsWith("resistance 1.3"))
        << widget<QLabel>("label_score")->toolTip().toStdString();
    deliver_drawn(resistor_curve(1005.0), std::nullopt);
    EXPECT_FALSE(window->score().is_outside_spread());
    EXPECT_TRUE(score_label().contains(GOOD));
    EXPECT_TRUE(widget<QLabel>("label_score")->toolTip().isEmpty());
    EXPECT_TRUE(window->played.contains("test"));

    // The pin without good boards keeps the score's rule.
    click("push_button_right_test_plan");
    deliver_drawn(resistor_curve(1300.0), std::nullopt);
    EXPECT_FALSE(window->score().is_outside_spread());
    EXPECT_TRUE(score_label().contains(GOOD));
}

}  // namespace
}  // namespace tarvel::app::test
