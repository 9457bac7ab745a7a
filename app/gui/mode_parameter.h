#pragma once

// One mode parameter of the window (the current range, the probe frequency or the voltage
// amplitude): the selected value, the values whose buttons are enabled, the enabled set to
// return to, and one checkable button per value. The three parameters behave alike; only
// their signals differ, which stay with the window.

#include <QAbstractButton>
#include <QObject>
#include <array>
#include <map>
#include <optional>
#include <set>

namespace tarvel::app {

template <typename Mode>
class ModeParameter {
    // Every value of the mode, the set that "absent" stands for.
    std::set<Mode> all_;

  public:
    template <std::size_t N>
    ModeParameter(Mode value, const std::optional<std::set<Mode>>& enabled,
                  const std::array<Mode, N>& all)
        : all_(all.begin(), all.end()),
          value(value),
          enabled(enabled.value_or(all_)),
          initial_enabled(this->enabled) {}

    // Stores the value and checks its button; not checked against the enabled set.
    void select(Mode mode) {
        value = mode;
        check(mode);
    }
    // Absent means every value. The selected value stays selected even when its button
    // becomes disabled.
    void set_enabled(const std::optional<std::set<Mode>>& set) {
        enabled = set.value_or(all_);
        enable_buttons(enabled);
    }
    void check(Mode mode) const {
        const auto found = buttons.find(mode);
        if (found != buttons.end()) {
            found->second->setChecked(true);
        }
    }
    void enable_buttons(const std::set<Mode>& set) const {
        for (const auto& [mode, button] : buttons) {
            button->setEnabled(set.count(mode) > 0);
        }
    }
    // Each button's toggle reaches `handler(mode, checked)`.
    template <typename Handler>
    void connect_toggles(QObject* context, Handler handler) const {
        for (const auto& [mode, button] : buttons) {
            QObject::connect(button, &QAbstractButton::toggled, context,
                             [handler, mode = mode](bool checked) { handler(mode, checked); });
        }
    }

    Mode value;
    std::set<Mode> enabled;
    std::set<Mode> initial_enabled;
    std::map<Mode, QAbstractButton*> buttons;
};

}  // namespace tarvel::app
