// The shipped options document describes exactly the operator's modes: every combination of
// modes names its three options and reads back as the same settings.

#include <gtest/gtest.h>

#include "appcore/modes.h"
#include "core/product/tarvel_product.h"

namespace tarvel::appcore {
namespace {

TEST(ProductOptionsOfModes, EveryModeRoundTrips) {
    const core::TarvelProduct product;
    for (Frequency frequency : ALL_FREQUENCIES) {
        for (Voltage voltage : ALL_VOLTAGES) {
            for (Current current : ALL_CURRENTS) {
                const core::MeasurementSettings settings =
                    settings_from_modes(frequency, voltage, current);
                const core::OptionNames names = product.settings_to_options(settings);
                ASSERT_EQ(names.size(), 3u) << settings.to_json().dump();
                core::MeasurementSettings read(0, 0, 0, 0);
                EXPECT_EQ(product.options_to_settings(names, read), settings)
                    << settings.to_json().dump();
            }
        }
    }
    EXPECT_EQ(product.parameters().frequency.size(), ALL_FREQUENCIES.size());
    EXPECT_EQ(product.parameters().voltage.size(), ALL_VOLTAGES.size());
    EXPECT_EQ(product.parameters().sensitive.size(), ALL_CURRENTS.size());
}

}  // namespace
}  // namespace tarvel::appcore
