/*
 * Turns plain values such as a page index, a score or the device flags into what the window shows
 * or plays. A lower score is a better match: below the threshold a pair matches, and from the
 * threshold on it does not. The tab gives the sound mode, which picks the branch in
 * MatchSound::on_score. MatchSound alone keeps state between calls; the other functions depend
 * only on their arguments and the fixed tables.
 */
#include "app/gui/main_window_rules.h"

#include <algorithm>
#include <cmath>

#include "appcore/compare_ivc.h"

namespace tarvel::app {

std::optional<TabName> tab_at_index(int index) {
    if (index < 0 || index >= static_cast<int>(TAB_AT_INDEX.size())) {
        return std::nullopt;
    }
    return TAB_AT_INDEX[static_cast<std::size_t>(index)];
}

// Looks the tab up by position, so TEST_PLAN_TAB, whose value is 3, gives index 2. A tab missing
// from the table would give the table's size, which is no page.
int index_of_tab(TabName tab) {
    const auto found = std::find(TAB_AT_INDEX.begin(), TAB_AT_INDEX.end(), tab);
    return static_cast<int>(found - TAB_AT_INDEX.begin());
}

bool is_plan_tab(TabName tab) {
    return tab == TabName::WRITE_PLAN_TAB || tab == TabName::TEST_PLAN_TAB;
}

bool is_compare_tab(TabName tab) {
    return tab == TabName::COMPARE_TAB || tab == TabName::SETTING_TAB;
}

SoundMode sound_mode_of(TabName tab) {
    if (is_plan_tab(tab)) {
        return SoundMode::TEST_SOUND_MODE;
    }
    return is_compare_tab(tab) ? SoundMode::COMPARE_SOUND_MODE : SoundMode::DEFAULT_SOUND_MODE;
}

const char* const SCORE_GOOD_FORMAT =
    "<html><head/><body><p><span style=\"font-size:48pt;color:#73d216;\">{}%</span></p>"
    "</body></html>";
const char* const SCORE_BAD_FORMAT =
    "<html><head/><body><p><span style=\"font-size:48pt;color:#cc0000;\">{}%</span></p>"
    "</body></html>";
const char* const SCORE_EMPTY =
    "<html><head/><body><p><span style=\"font-size:48pt;color:#73d216;\">-</span></p>"
    "</body></html>";

QString score_text(const Score& score, double threshold) {
    // A comparison that failed: no match may be shown for it.
    if (score.is_not_compared()) {
        // The percent sign is replaced together with the braces, so that only the dash remains.
        return QString::fromUtf8(SCORE_BAD_FORMAT)
            .replace(QStringLiteral("{}%"), QStringLiteral("-"));
    }
    const std::optional<int> percent =
        score.has_value() ? appcore::score_percent(*score) : std::nullopt;
    if (!percent) {
        return QString::fromUtf8(SCORE_EMPTY);
    }
    // A percentage exists only if the score has a value, so the dereference holds here.
    const char* format = *score < threshold ? SCORE_GOOD_FORMAT : SCORE_BAD_FORMAT;
    return QString::fromUtf8(format).replace(QStringLiteral("{}"), QString::number(*percent));
}

std::optional<QString> score_sound_name(double score) {
    for (int i = 0; i < SOUNDS_FOR_SCORES; ++i) {
        if (i / 10.0 < score && score < (i + 1) / 10.0) {
            return QString::number(i + 1);
        }
    }
    return std::nullopt;
}

std::optional<QString> MatchSound::on_score(double score, double threshold, SoundMode mode,
                                            double now) {
    const bool match = score < threshold;
    if (mode == SoundMode::COMPARE_SOUND_MODE && !match) {
        std::optional<QString> sound = score_sound_name(score);
        // A suppressed sound leaves the time untouched: after one at 10.0 s, a mismatch at 10.1 s
        // is silent and one at 10.3 s plays.
        if (!sound || now - last_score_sound_time_ <= SOUND_DELAY_TIME) {
            return std::nullopt;
        }
        last_score_sound_time_ = now;
        return sound;
    }
    // While the match state stays the same nothing plays, so a run of matching pairs gives "test"
    // once, until a mismatch resets it.
    if (match == tab_curve_match_) {
        return std::nullopt;
    }
    tab_curve_match_ = match;
    if (match && mode == SoundMode::TEST_SOUND_MODE) {
        return QStringLiteral("test");
    }
    return std::nullopt;
}

namespace {

// Keeps repeated steps on whole hundredths: 0.1 + 0.05 gives slightly more than 0.15 in binary and
// is brought back.
double round_to_hundredths(double value) {
    return std::round(value * 100.0) / 100.0;
}

}  // namespace

// Steps past an end stop there: 0.98 goes up to 1.0, and 0.02 goes down to 0.0.
double score_threshold_step(double threshold, bool add) {
    if (add) {
        return std::min(1.0, round_to_hundredths(threshold + 0.05));
    }
    return std::max(0.0, round_to_hundredths(threshold - 0.05));
}

double frame_rate(double seconds_since_previous) {
    return seconds_since_previous > 0.0 ? 1.0 / seconds_since_previous : 1000.0;
}

// The order sets the priority: a device error hides a missing connection, which in turn hides a
// missing file.
MainArea main_area_of(bool devices_not_correct, bool devices_connected, bool file_not_found) {
    if (devices_not_correct) {
        return MainArea::VERSION_ERROR;
    }
    if (!devices_connected) {
        return MainArea::DEVICE_STATUS;
    }
    return file_not_found ? MainArea::FILE_NOT_FOUND : MainArea::PLOT;
}

}  // namespace tarvel::app
