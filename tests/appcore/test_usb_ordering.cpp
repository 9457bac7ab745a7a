/*
 * Checks how the address of a serial device leads to a place in the USB tree and how measurers are
 * put in the order of those places. The tests go step by step: an address gives a port name, a
 * port's description gives the text after LOCATION=, and that text decides the order of two
 * measurers. The port descriptions are passed in as literals, so the results do not depend on the
 * ports of the machine. Tables of cases drive the tests, and a failing row is named by its address
 * or its description.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appcore/usb_ordering.h"

namespace tarvel::appcore {
namespace {

// Only the address matters for ordering.
class AddressOnly : public core::IVMeasurerBase {
  public:
    explicit AddressOnly(const std::string& url) : IVMeasurerBase(url) {}
    std::optional<int> calibrate() override { return 0; }
    core::IVMeasurerIdentityInformation get_identity_information() override { return {}; }
    core::MeasurementSettings get_settings() override { return {10000, 4750, 5, 100}; }
    bool measurement_is_ready() override { return true; }
    void open_device() override {}
    bool reconnect() override { return true; }
    void set_settings(const core::MeasurementSettings&) override {}
    void trigger_measurement() override {}
    void close_device() noexcept override {}

  protected:
    core::IVCurve read_last_iv_curve() override { return {}; }
};

// The measurers are created in the order of the urls and moved into the sort, so only the returned
// list is read afterwards. Comparing urls instead of objects lets a failed check print both
// orders.
std::vector<std::string> urls_after_sort(const std::vector<std::string>& urls, bool reverse,
                                         const std::vector<SerialPortDescription>& ports) {
    core::MeasurementSystem::Measurers measurers;
    for (const std::string& url : urls) {
        measurers.push_back(std::make_unique<AddressOnly>(url));
    }
    std::vector<std::string> sorted;
    for (const auto& measurer : sort_devices_by_usb_numbers(std::move(measurers), reverse, ports)) {
        sorted.push_back(measurer->url());
    }
    return sorted;
}

// The location stands last in the text, because the place is everything that follows LOCATION=, up
// to the end.
SerialPortDescription usb_port(const char* device, const char* location) {
    return {QString::fromLatin1(device), QStringLiteral("USB VID:PID=0483:5740 SER=7 LOCATION=") +
                                             QString::fromLatin1(location)};
}

TEST(GetPort, TakesThePortNameOfALinuxAddress) {
    struct Case {
        const char* url;
        std::optional<QString> port;
    };
    // The whole address has to match: a letter in front, an empty name after /dev/ or a line end
    // at the back gives no port. A pattern that ends in $ would accept that last line end. Slashes
    // within the name are kept.
    const std::vector<Case> cases = {
        {"com:///dev/ttyACM0", QStringLiteral("ttyACM0")},
        {"com:///dev/serial/by-id/x", QStringLiteral("serial/by-id/x")},
        {"com:///dev/", std::nullopt},
        {"com:///dev/ttyACM0\n", std::nullopt},
        {"xcom:///dev/ttyACM0", std::nullopt},
        {"virtual", std::nullopt},
        {R"(com:\\.\COM3)", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_port(QString::fromLatin1(c.url)), c.port) << c.url;
    }
}

TEST(FindAddressInUsbHubsTree, TakesThePlaceAfterLocation) {
    // ttyACM10 is listed before ttyACM1, so a search by the beginning of the name would find the
    // wrong entry first. The last entry holds LOCATION= twice and shows that the cut falls at the
    // first one.
    const std::vector<SerialPortDescription> ports = {
        usb_port("/dev/ttyACM10", "1-1.3:1.0"),
        usb_port("/dev/ttyACM1", "1-1.4:1.0"),
        {QStringLiteral("/dev/ttyS0"), QStringLiteral("n/a")},
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("LOCATION=2-1:1.0 LOCATION=x")},
    };
    struct Case {
        const char* url;
        std::optional<QString> place;
    };
    // A listed port without a location, a port that is not listed and an address without a port
    // name give the same empty result.
    const std::vector<Case> cases = {
        {"com:///dev/ttyACM1", QStringLiteral("1-1.4:1.0")},  // not ttyACM10's place
        {"com:///dev/ttyACM10", QStringLiteral("1-1.3:1.0")},
        {"com:///dev/ttyS0", std::nullopt},
        {"com:///dev/ttyUSB0", QStringLiteral("2-1:1.0 LOCATION=x")},
        {"com:///dev/ttyACM7", std::nullopt},
        {"virtual", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_address_in_usb_hubs_tree(QString::fromLatin1(c.url), ports), c.place)
            << c.url;
    }
}

TEST(SortDevicesByUsbNumbers, OrdersByPlaceTextOrKeepsTheGivenOrder) {
    const std::string a = "com:///dev/ttyACM0";
    const std::string b = "com:///dev/ttyACM1";
    struct Case {
        const char* what;
        std::vector<SerialPortDescription> ports;
        bool reverse;
        std::vector<std::string> expected;
    };
    // Places compare as text: 1-1.10:1.0 comes before 1-1.2:1.0 because 1 is less than 2 at the
    // first difference. Equal places keep a before b even in descending order, so turning an
    // ascending result around would fail. One unknown place leaves the whole list as given.
    const std::vector<Case> cases = {
        {"already ordered",
         {usb_port("/dev/ttyACM0", "1-1.1:1.0"), usb_port("/dev/ttyACM1", "1-1.2:1.0")},
         false,
         {a, b}},
        {"swapped places swap",
         {usb_port("/dev/ttyACM0", "1-1.2:1.0"), usb_port("/dev/ttyACM1", "1-1.1:1.0")},
         false,
         {b, a}},
        {"compared as text",
         {usb_port("/dev/ttyACM0", "1-1.2:1.0"), usb_port("/dev/ttyACM1", "1-1.10:1.0")},
         false,
         {b, a}},
        {"descending",
         {usb_port("/dev/ttyACM0", "1-1.1:1.0"), usb_port("/dev/ttyACM1", "1-1.2:1.0")},
         true,
         {b, a}},
        {"equal places keep their order",
         {usb_port("/dev/ttyACM0", "1-1:1.0"), usb_port("/dev/ttyACM1", "1-1:1.0")},
         true,
         {a, b}},
        {"a place missing",
         {usb_port("/dev/ttyACM0", "1-1.2:1.0"),
          {QStringLiteral("/dev/ttyACM1"), QStringLiteral("USB VID:PID=0483:5740")}},
         false,
         {a, b}},
        {"a port missing", {usb_port("/dev/ttyACM1", "1-1.1:1.0")}, false, {a, b}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urls_after_sort({a, b}, c.reverse, c.ports), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tarvel::appcore
