#pragma once

// The main window's fixed rules, kept apart from the widgets so that each can be checked on
// its own: the score's text, which score sound a mismatch plays,
// and which widget the main area shows.

#include <QString>
#include <array>
#include <optional>

#include "app/gui/score.h"
#include "appcore/modes.h"

namespace tarvel::app {

enum class TabName { COMPARE_TAB = 1, SETTING_TAB = 2, TEST_PLAN_TAB = 3, WRITE_PLAN_TAB = 4 };

enum class SoundMode { TEST_SOUND_MODE = 0, COMPARE_SOUND_MODE = 1, DEFAULT_SOUND_MODE = 2 };

// The tab widget's pages, by index: compare, write plan, test plan, settings. The one table
// between a page and its TabName, for the tab handlers, the pedal and the tests.
constexpr std::array<TabName, 4> TAB_AT_INDEX = {TabName::COMPARE_TAB, TabName::WRITE_PLAN_TAB,
                                                 TabName::TEST_PLAN_TAB, TabName::SETTING_TAB};
// The tab of a page index; absent for an index of no page.
std::optional<TabName> tab_at_index(int index);
int index_of_tab(TabName tab);

bool is_plan_tab(TabName tab);
bool is_compare_tab(TabName tab);
SoundMode sound_mode_of(TabName tab);

extern const char* const SCORE_GOOD_FORMAT;
extern const char* const SCORE_BAD_FORMAT;
extern const char* const SCORE_EMPTY;
constexpr double SOUND_DELAY_TIME = 0.2;  // seconds between two score sounds at least
constexpr int SOUNDS_FOR_SCORES = 10;

// The rich text of the score label: a dash for no score, a red dash when not compared, the
// percentage green below the threshold and red from it on.
QString score_text(const Score& score, double threshold);

// The name of the score sound a mismatch of this score plays ("1" … "10"), or none when the
// score lies on a tenth or at 1.0 and above.
std::optional<QString> score_sound_name(double score);

// Which sound a scored pair plays: in a compare tab the score sound of a mismatch, at most
// once per SOUND_DELAY_TIME; in a plan tab "test" each time the pairs start to match.
class MatchSound {
  public:
    // `now` is the wall-clock time in seconds.
    std::optional<QString> on_score(double score, double threshold, SoundMode mode, double now);
    // At every change of tab.
    void clear_match() { tab_curve_match_ = false; }

  private:
    double last_score_sound_time_ = 0.0;
    bool tab_curve_match_ = false;
};

// One threshold step of 0.05, kept within 0 … 1.
double score_threshold_step(double threshold, bool add);

// Pairs per second from the time between two deliveries; 1000 for two at the same reading.
double frame_rate(double seconds_since_previous);

enum class MainArea { VERSION_ERROR, DEVICE_STATUS, FILE_NOT_FOUND, PLOT };

MainArea main_area_of(bool devices_not_correct, bool devices_connected, bool file_not_found);

}  // namespace tarvel::app
