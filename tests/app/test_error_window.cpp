/*
 * Checks how a caught exception turns into a description, a trace on standard error and a message
 * box. The tests raise errors through small helpers, pass them to `exception_hook` and then look
 * at the box held by `running_error_window()`. That window and the language setting are shared by
 * the whole process, so a test has to close its box and restore the language before the next one
 * relies on them.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "app/error_window.h"
#include "app/running_error_window.h"
#include "core/errors.h"
#include "tests/support/test_support.h"

namespace tarvel::app {
namespace {

// Kept out of line so that it has a stack frame of its own; if it were inlined, its name could
// vanish from the resolved trace that the tests search for.
[[noreturn, gnu::noinline]] void fail_deep_inside() {
    throw ValueError("the value is wrong");
}

// Really throws and catches, rather than using `std::make_exception_ptr`, so that the trace has
// `fail_deep_inside` among its frames.
std::exception_ptr raised() {
    try {
        fail_deep_inside();
    } catch (...) {
        return std::current_exception();
    }
}

TEST(ErrorWindow, TextFollowsTheLanguage) {
    const QString email = TARVEL_SUPPORT_EMAIL;
    EXPECT_EQ(error_window_text(true),
              "<font color=\"#003399\" size=\"+1\">An error occurred while running the "
              "application. Take a photo of the error message\nand contact technical support (" +
                  email + ").</font>");
    EXPECT_EQ(error_window_text(false),
              "<font color=\"#003399\" size=\"+1\">При работе приложения произошла ошибка. "
              "Сфотографируйте сообщение с ошибкой\nи обратитесь в техподдержку (" +
                  email + ").</font>");
}

TEST(ErrorWindow, DescribesEveryKindOfError) {
    const ErrorDescription own = describe_error(raised());
    EXPECT_EQ(own.kind, "tarvel::ValueError");
    EXPECT_EQ(own.message, "the value is wrong");
    EXPECT_TRUE(own.trace.startsWith("tarvel::ValueError: the value is wrong\n"));
    // Cheap: the frames as module offsets; their names only when resolved.
    EXPECT_TRUE(own.trace.contains("test_app_message_box+0x")) << own.trace.toStdString();
    const QString resolved = resolved_trace(raised());
    EXPECT_TRUE(resolved.startsWith("tarvel::ValueError: the value is wrong\n"));
    EXPECT_TRUE(resolved.contains("fail_deep_inside")) << resolved.toStdString();

    // A standard exception gives its type name as the kind and its `what()` text as the message,
    // even when it was made without being thrown.
    const ErrorDescription standard =
        describe_error(std::make_exception_ptr(std::out_of_range("index 7")));
    EXPECT_EQ(standard.kind, "std::out_of_range");
    EXPECT_EQ(standard.message, "index 7");

    // An `int` has neither a `what()` nor a base class to catch it by, so it ends in the catch-all
    // kind.
    EXPECT_EQ(describe_error(std::make_exception_ptr(42)).kind, "unknown error");
}

// Looks the button up by role because its label depends on the translation and on whether the
// details are open. Gives null when the box has no such button, which callers must check.
QAbstractButton* details_button(QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole) {
            return button;
        }
    }
    return nullptr;
}

// The hook returns at once: the window is open and modal, with the trace in its details,
// whose names are resolved only when the operator opens them.
TEST(ErrorWindow, HookWritesTheTraceAndShowsTheWindow) {
    for (const bool english : {false, true}) {
        set_error_window_english(english);
        const QString err = test::capture_stderr([] { exception_hook(raised()); });
        EXPECT_TRUE(err.startsWith("tarvel::ValueError: the value is wrong\n"));
        QMessageBox* box = running_error_window().box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Tarvel K2");
        EXPECT_EQ(box->text(), error_window_text(english));
        EXPECT_EQ(box->informativeText(), "the value is wrong");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(box->detailedText().startsWith(
            "tarvel::ValueError: the value is wrong\nRaised at (most recent call first):\n"));
        EXPECT_TRUE(box->detailedText().contains("test_app_message_box+0x"));
        // Absent before the click and present after it: together the two checks show that names
        // are looked up on opening the details and not while the hook runs.
        EXPECT_FALSE(box->detailedText().contains("fail_deep_inside"));
        QAbstractButton* details = details_button(box);
        ASSERT_NE(details, nullptr);
        details->click();
        EXPECT_TRUE(box->detailedText().contains("fail_deep_inside"))
            << box->detailedText().toStdString();
        box->buttons().front()->click();
        // The next round expects a box in the other language, so the old one must be gone first.
        // `box` must not be used after this point.
        EXPECT_TRUE(QTest::qWaitFor([] { return running_error_window().box() == nullptr; }));
    }
    // The loop ends in English; the repeat counter expected in a later test is in Russian.
    set_error_window_english(false);
}

// The call number makes each message different, so repeats cannot be recognised by comparing the
// texts.
std::exception_ptr device_error(int call) {
    return std::make_exception_ptr(
        RuntimeError("ravo_start_measurement call " + std::to_string(call) + " fails"));
}

// A device failing at every step: one window whose count grows, the trace written once;
// another device's error takes the window over; closed, the next error opens it again.
TEST(ErrorWindow, RepeatsOfOneErrorUpdateTheOneWindow) {
    RunningErrorWindow& window = running_error_window();
    const QString err = test::capture_stderr([] {
        // Calls 20 to 49 make 30 errors from one source: one trace, a count of 30, and the text of
        // the latest call, 49.
        for (int call = 20; call < 50; ++call) {
            exception_hook(device_error(call), "ref (com:///dev/ttyACM0)");
        }
    });
    EXPECT_EQ(err.count("tarvel::RuntimeError: "), 1) << err.toStdString();
    int open_boxes = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Adds 1 for each top-level widget that is a message box and visible, so hidden boxes do
        // not count.
        open_boxes += qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible();
    }
    EXPECT_EQ(open_boxes, 1);
    ASSERT_NE(window.box(), nullptr);
    EXPECT_EQ(window.count(), 30);
    EXPECT_EQ(window.box()->informativeText(),
              "ravo_start_measurement call 49 fails\n\nПовторений: 30");

    // Kept for comparing addresses alone; the box behind it is replaced by the next error and must
    // not be dereferenced.
    QMessageBox* first = window.box();
    test::capture_stderr([] { exception_hook(device_error(1), "test (com:///dev/ttyACM1)"); });
    EXPECT_EQ(window.count(), 1);
    EXPECT_NE(window.box(), first);
    // With a count of 1 the text has no repeat line.
    EXPECT_EQ(window.box()->informativeText(), "ravo_start_measurement call 1 fails");

    window.box()->buttons().front()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.box() == nullptr; }));
    test::capture_stderr([] { exception_hook(device_error(2), "test (com:///dev/ttyACM1)"); });
    ASSERT_NE(window.box(), nullptr);
    // The same source and kind of error as before the box was closed, yet the count starts again
    // at 1 instead of going on to 2.
    EXPECT_EQ(window.count(), 1);
    window.box()->close();
}

}  // namespace
}  // namespace tarvel::app
