// The rules every multiplexer shares, on the simulated multiplexer.

#include <gtest/gtest.h>

#include "core/analogmultiplexer/analog_multiplexer_virtual.h"

namespace tarvel::core {
namespace {

TEST(AnalogMultiplexerVirtual, FindsOutputsValidWithinItsChainAndTheChannelRange) {
    struct Case {
        // Both numbers are optional, so the table can also hold outputs that lack a module or a
        // channel.
        std::optional<int> module;
        std::optional<int> channel;
        bool valid;
    };
    // The chain has three modules of 64 channels, so module 3 with channel 64 is the last valid
    // output. Module 4 and channel 65 are the first values above the limits, and 0 is the first
    // below.
    const Case cases[] = {
        {1, 1, true},
        {3, 64, true},
        {0, 1, false},
        {4, 1, false},
        {1, 0, false},
        {1, 65, false},
        {-1, 5, false},
        {std::nullopt, 5, false},
        {2, std::nullopt, false},
    };
    AnalogMultiplexerVirtual multiplexer;
    for (const Case& c : cases) {
        // The constructor takes the channel first, while the table above lists the module first.
        const MultiplexerOutput output(c.channel, c.module);
        EXPECT_EQ(multiplexer.is_correct_output(output), c.valid)
            << "module " << c.module.value_or(-99) << " channel " << c.channel.value_or(-99);
        if (c.valid) {
            EXPECT_NO_THROW(multiplexer.connect_channel(output));
        } else {
            // Connects a valid output before the invalid one, so that there is a known state,
            // channel 7 of module 2, which the refused call must leave alone.
            multiplexer.connect_channel(MultiplexerOutput(7, 2));
            try {
                multiplexer.connect_channel(output);
                ADD_FAILURE() << "connected an invalid output";
            } catch (const BadMultiplexerOutputError& error) {
                // What was asked of which chain, after the fixed text.
                EXPECT_EQ(std::string(error.what())
                              .rfind("Invalid module or channel number: module " +
                                         (c.module ? std::to_string(*c.module) : "none"),
                                     0),
                          0u)
                    << error.what();
                // The message also has to state the limits of the chain, so that the reader sees
                // why the output was refused.
                EXPECT_TRUE(
                    std::string(error.what())
                        .find("the virtual multiplexer has 3 modules of channels 1 to 64") !=
                    std::string::npos)
                    << error.what();
            }
            // The check of the output has to come before the stored channel is replaced; otherwise
            // a refused call would lose the old connection.
            EXPECT_EQ(multiplexer.get_connected_channel(), MultiplexerOutput(7, 2))
                << "the connected channel changed";
        }
    }
}

TEST(AnalogMultiplexerVirtual, RemembersOneConnectedChannelAsACopy) {
    AnalogMultiplexerVirtual multiplexer;
    EXPECT_TRUE(multiplexer.is_open());
    EXPECT_EQ(multiplexer.get_chain_info(),
              std::vector<ModuleTypes>(3, ModuleTypes::MODULE_TYPE_A));
    EXPECT_FALSE(multiplexer.get_connected_channel());
    multiplexer.connect_channel(MultiplexerOutput(5, 1));
    // The second connection replaces the first without a disconnect in between, as one channel is
    // remembered at a time.
    multiplexer.connect_channel(MultiplexerOutput(7, 2));
    std::optional<MultiplexerOutput> copy = multiplexer.get_connected_channel();
    // The lines below dereference the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, MultiplexerOutput(7, 2));
    // Changes the returned value and then asks again: the multiplexer must still report channel 7,
    // not 9.
    copy->channel_number = 9;
    EXPECT_EQ(multiplexer.get_connected_channel(), MultiplexerOutput(7, 2));
    multiplexer.disconnect_all_channels();
    EXPECT_FALSE(multiplexer.get_connected_channel());
}

TEST(AnalogMultiplexerVirtual, OpensUnlessDeferredAndAlwaysReconnects) {
    AnalogMultiplexerVirtual deferred("", true);
    EXPECT_FALSE(deferred.is_open());
    // Reconnecting also serves as the first opening of a deferred multiplexer, and there is no
    // device that could make it fail.
    EXPECT_TRUE(deferred.reconnect());
    EXPECT_TRUE(deferred.is_open());
}

TEST(AnalogMultiplexerVirtual, HasAFixedIdentity) {
    const MultiplexerIdentityInformation identity =
        AnalogMultiplexerVirtual().get_identity_information();
    EXPECT_EQ(identity.controller_name, "Virtual controller name");
    EXPECT_EQ(identity.firmware_version, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(identity.hardware_version, (std::array<int, 3>{4, 5, 6}));
    EXPECT_EQ(identity.manufacturer, "Ostrel");
    EXPECT_EQ(identity.product_name, "Virtual analog multiplexer");
    EXPECT_EQ(identity.reserved, "Reserved field");
    EXPECT_EQ(identity.serial_number, 123456789);
}

}  // namespace
}  // namespace tarvel::core
