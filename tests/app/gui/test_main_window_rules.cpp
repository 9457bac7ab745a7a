// The main window's fixed rules: score texts, sounds, threshold steps and the
// main area's priority.

#include <gtest/gtest.h>

#include "app/gui/main_window_rules.h"
#include "app/gui/scroller.h"

namespace tarvel::app {
namespace {

// Calls the window's rules with plain values, without creating a window. Most are stateless
// functions, checked at their limits: scores to coloured text, page indexes to tabs, threshold
// steps, the panel of the main area, frame rate and scroll steps. MatchSound is the exception: it
// remembers the last sound and whether the curves matched, and takes the time as an argument, so
// the tests choose the clock and the order of calls decides the result.
TEST(MainWindowRules, ScoreTextsAreGreenBelowTheThresholdAndTruncated) {
    struct Case {
        Score score;
        QString number;
        bool good;
    };
    const std::vector<Case> cases = {
        {Score::of(0.149), "14%", true},
        {Score::of(0.15), "15%", false},
        {Score::of(0.999), "99%", false},
        {Score::of(0.0), "0%", true},
        {Score::none(), "-", true},
        // A failed comparison: never a match.
        {Score::not_compared(), "-", false},
    };
    for (const Case& c : cases) {
        const QString text = score_text(c.score, 0.15);
        // The angle brackets tie the number to the whole text between two tags; a bare "0%" would
        // also be found in "10%".
        EXPECT_TRUE(text.contains(">" + c.number + "<")) << text.toStdString();
        EXPECT_EQ(text.contains("#73d216"), c.good) << text.toStdString();
        EXPECT_EQ(text.contains("#cc0000"), !c.good) << text.toStdString();
    }
}

// One numbering of the tab widget's pages for every handler.
TEST(MainWindowRules, EachTabHasOnePageIndex) {
    // Goes from index to tab and back, so a tab listed twice would fail at one of its two places.
    for (int index = 0; index < static_cast<int>(TAB_AT_INDEX.size()); ++index) {
        ASSERT_TRUE(tab_at_index(index).has_value()) << index;
        EXPECT_EQ(index_of_tab(*tab_at_index(index)), index);
    }
    EXPECT_EQ(tab_at_index(1), TabName::WRITE_PLAN_TAB);
    EXPECT_EQ(tab_at_index(3), TabName::SETTING_TAB);
    EXPECT_FALSE(tab_at_index(-1).has_value());
    EXPECT_FALSE(tab_at_index(4).has_value());
}

TEST(MainWindowRules, ScoreSoundsInACompareTabFollowTheTenthsAndTheDelay) {
    struct Case {
        double score;
        std::optional<QString> sound;
    };
    // The sound is the number of the tenth the score falls in, rounded up: 0.35 gives "4" and 0.95
    // gives "10". No sound is expected for 0.3, right on a tenth, for 1.2, above the scale, or for
    // 0.1, which is below the threshold and so a match.
    for (const Case& c : std::vector<Case>{{0.35, "4"},
                                           {0.95, "10"},
                                           {0.3, std::nullopt},
                                           {1.2, std::nullopt},
                                           {0.1, std::nullopt},
                                           {0.16, "2"}}) {
        // A new object for each case: all cases use the time 100.0, so a shared one would hold
        // back sounds because of the delay.
        MatchSound sounds;
        EXPECT_EQ(sounds.on_score(c.score, 0.15, SoundMode::COMPARE_SOUND_MODE, 100.0), c.sound)
            << c.score;
    }
    MatchSound sounds;
    EXPECT_EQ(sounds.on_score(0.35, 0.15, SoundMode::COMPARE_SOUND_MODE, 100.0), "4");
    // 0.1 s after the last sound is too early, 0.25 s after it is late enough. The suppressed call
    // does not restart the delay.
    EXPECT_EQ(sounds.on_score(0.55, 0.15, SoundMode::COMPARE_SOUND_MODE, 100.1), std::nullopt);
    EXPECT_EQ(sounds.on_score(0.55, 0.15, SoundMode::COMPARE_SOUND_MODE, 100.25), "6");
    // A match in a compare tab is silent.
    EXPECT_EQ(sounds.on_score(0.05, 0.15, SoundMode::COMPARE_SOUND_MODE, 200.0), std::nullopt);
}

TEST(MainWindowRules, TheTestSoundPlaysEachTimeThePairsStartToMatch) {
    MatchSound sounds;
    QStringList played;
    double now = 10.0;
    // Only a change from no match to match sounds: the second 0.1 is silent, and the 0.5 after it
    // arms the sound again, which makes two in all. The clock moves a full second per call, so the
    // delay is not what silences it.
    for (const double score : {0.5, 0.1, 0.1, 0.5, 0.1}) {
        if (const auto sound = sounds.on_score(score, 0.15, SoundMode::TEST_SOUND_MODE, now)) {
            played << *sound;
        }
        now += 1.0;
    }
    EXPECT_EQ(played, QStringList({"test", "test"}));
    // A change of tab forgets the match, so the next match sounds again.
    sounds.clear_match();
    EXPECT_EQ(sounds.on_score(0.1, 0.15, SoundMode::TEST_SOUND_MODE, now), "test");
}

TEST(MainWindowRules, ThresholdStepsStopAtTheEnds) {
    double threshold = 0.15;
    // Steps are 0.05 wide: (1.0 - 0.15) / 0.05 = 17 up, and 0.15 / 0.05 = 3 down.
    for (int i = 0; i < 17; ++i) {
        threshold = score_threshold_step(threshold, true);
    }
    EXPECT_DOUBLE_EQ(threshold, 1.0);
    EXPECT_DOUBLE_EQ(score_threshold_step(1.0, true), 1.0);
    threshold = 0.15;
    for (int i = 0; i < 3; ++i) {
        threshold = score_threshold_step(threshold, false);
    }
    EXPECT_DOUBLE_EQ(threshold, 0.0);
    EXPECT_DOUBLE_EQ(score_threshold_step(threshold, false), 0.0);
}

TEST(MainWindowRules, TheMainAreaShowsTheFirstProblemInPriority) {
    struct Case {
        bool not_correct, connected, file_not_found;
        MainArea area;
    };
    for (const Case& c : std::vector<Case>{
             {true, false, true, MainArea::VERSION_ERROR},
             {true, true, false, MainArea::VERSION_ERROR},
             {false, false, true, MainArea::DEVICE_STATUS},
             {false, true, true, MainArea::FILE_NOT_FOUND},
             {false, true, false, MainArea::PLOT},
         }) {
        EXPECT_EQ(main_area_of(c.not_correct, c.connected, c.file_not_found), c.area);
    }
}

TEST(MainWindowRules, FrameRateFromTheTimeBetweenDeliveries) {
    EXPECT_DOUBLE_EQ(frame_rate(0.020), 50.0);
    // No time between deliveries gives the cap of 1000 instead of a division by zero.
    EXPECT_DOUBLE_EQ(frame_rate(0.0), 1000.0);
}

TEST(MainWindowRules, TabsGiveTheirSoundMode) {
    EXPECT_EQ(sound_mode_of(TabName::COMPARE_TAB), SoundMode::COMPARE_SOUND_MODE);
    EXPECT_EQ(sound_mode_of(TabName::SETTING_TAB), SoundMode::COMPARE_SOUND_MODE);
    EXPECT_EQ(sound_mode_of(TabName::WRITE_PLAN_TAB), SoundMode::TEST_SOUND_MODE);
    EXPECT_EQ(sound_mode_of(TabName::TEST_PLAN_TAB), SoundMode::TEST_SOUND_MODE);
}

TEST(Scroller, StepsGrowWhileTheKeyIsHeld) {
    std::vector<int> steps;
    for (int elapsed = 500; elapsed <= 5000; elapsed += 500) {
        steps.push_back(Scroller::step_after(elapsed));
    }
    // The values are e to the power of the seconds held, rounded: 1500 ms gives 4.48, so 4, and
    // 5000 ms gives 148.4, so 148.
    EXPECT_EQ(steps, std::vector<int>({2, 3, 4, 7, 12, 20, 33, 55, 90, 148}));
    // After 1000 s that power would be far beyond an int; the step is then 0.
    EXPECT_EQ(Scroller::step_after(1000000), 0);
}

}  // namespace
}  // namespace tarvel::app
