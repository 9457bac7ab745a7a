#pragma once

// Device URLs of measurers behind long paths, as udev names serial devices by their USB
// place: alike up to the differing ends "ttyACM0", "ttyACM1", ...

#include <QStringList>

namespace tarvel::test {

inline QStringList long_port_urls(int count) {
    QStringList urls;
    for (int i = 0; i < count; ++i) {
        urls << QString(
                    "com:///dev/serial/by-path/platform-fd500000.pcie-pci-0000:01:00.0-usb-0:"
                    "1.%1:1.0-ttyACM%1")
                    .arg(i);
    }
    return urls;
}

}  // namespace tarvel::test
