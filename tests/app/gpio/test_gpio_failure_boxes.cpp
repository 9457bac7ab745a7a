// The operator's boxes for GPIO inputs that cannot be read, fed by a real reader whose value
// file comes and goes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/gpio/gpio_failure_boxes.h"
#include "app/gpio/gpio_reader.h"

namespace tarvel::app {
namespace {

class FailureBoxes : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    int open_boxes() const {
        int open = 0;
        for (const QMessageBox* box : window_.findChildren<QMessageBox*>()) {
            open += box->isVisible() ? 1 : 0;
        }
        return open;
    }

    QString pin_dir() const { return root_.filePath("gpio17"); }
    void pin_missing() { QDir(pin_dir()).removeRecursively(); }
    void pin_reads(const QByteArray& value) {
        QDir().mkpath(pin_dir());
        QFile file(pin_dir() + "/value");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(value);
    }
    // Another fault than a missing file: the value file is a directory.
    void pin_unreadable() { QDir().mkpath(pin_dir() + "/value"); }

    QTemporaryDir root_;
    QWidget window_;
    GpioFailureBoxes boxes_{&window_};
};

// Each outage of a flapping pin is reported, but into the one box already open, which shows
// the latest fault.
TEST_F(FailureBoxes, AFlappingPinKeepsOneBoxWithTheLatestFault) {
    GpioReader reader(17, 5.0, root_.path());
    int reports = 0;
    QObject::connect(&reader, &GpioReader::read_failed, [&](int pin, const QString& message) {
        ++reports;
        boxes_.report(pin, message);
    });
    pin_missing();
    reader.poll();
    QMessageBox* box = boxes_.open_box(17);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("17")) << box->text().toStdString();
    const QString missing = box->detailedText();
    for (int outage = 0; outage < 5; ++outage) {
        pin_reads("1\n");
        reader.poll();
        pin_missing();
        if (outage == 4) {
            pin_unreadable();
        }
        reader.poll();
    }
    EXPECT_EQ(reports, 6);
    EXPECT_EQ(open_boxes(), 1);
    EXPECT_EQ(boxes_.open_box(17), box);
    EXPECT_NE(box->detailedText(), missing) << missing.toStdString();
}

// One box per pin; once the operator has closed a pin's box, its next outage opens another.
TEST_F(FailureBoxes, EachPinHasItsBoxUntilTheOperatorClosesIt) {
    boxes_.report(17, "gpio17/value: No such file or directory");
    boxes_.report(27, "gpio27/value: No such file or directory");
    EXPECT_EQ(open_boxes(), 2);
    QMessageBox* first = boxes_.open_box(17);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(boxes_.open_box(27), first);

    first->buttons().front()->click();
    EXPECT_EQ(boxes_.open_box(17), nullptr);
    EXPECT_EQ(open_boxes(), 1);
    boxes_.report(17, "gpio17/value: No such file or directory");
    EXPECT_EQ(open_boxes(), 2);
    ASSERT_NE(boxes_.open_box(17), nullptr);
    EXPECT_TRUE(boxes_.open_box(17)->isVisible());
}

// Over the plan dialog the box would hide its buttons and could not be tapped: it waits for
// the dialog to close, with the latest fault of the pin, and then can be dismissed.
TEST_F(FailureBoxes, ABoxWaitsForAModalDialogToClose) {
    QDialog dialog(&window_);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &dialog; }));
    boxes_.report(19, "gpio19/value: No such file or directory");
    boxes_.report(19, "gpio19/value: Is a directory");
    EXPECT_EQ(boxes_.open_box(19), nullptr);
    EXPECT_EQ(open_boxes(), 0);

    dialog.accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.open_box(19) != nullptr; }));
    EXPECT_EQ(open_boxes(), 1);
    EXPECT_EQ(boxes_.open_box(19)->detailedText(), "gpio19/value: Is a directory");
    boxes_.open_box(19)->buttons().front()->click();
    EXPECT_EQ(boxes_.open_box(19), nullptr);
}

}  // namespace
}  // namespace tarvel::app
