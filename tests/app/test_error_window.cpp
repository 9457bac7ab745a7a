/*
 * Checks how a caught exception becomes text for the user: the support notice in two languages,
 * the kind, message and trace read from an exception pointer, and what the hook writes to standard
 * error and shows in a message box. One helper throws and another catches, so the trace has a
 * known function name to be searched for. The window's language is shared by the whole process, so
 * the hook test leaves it switched back to Russian.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/error_window.h"
#include "core/errors.h"
#include "tests/support/test_support.h"

namespace tarvel::app {
namespace {

// Kept out of line so that the function has a stack frame of its own; inlined into its caller, its
// name could be missing from the trace the tests search.
[[noreturn, gnu::noinline]] void fail_deep_inside() {
    throw ValueError("the value is wrong");
}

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
    EXPECT_TRUE(own.trace.contains("fail_deep_inside")) << own.trace.toStdString();

    const ErrorDescription standard =
        describe_error(std::make_exception_ptr(std::out_of_range("index 7")));
    EXPECT_EQ(standard.kind, "std::out_of_range");
    EXPECT_EQ(standard.message, "index 7");

    // An int has no what() to read, so only the fallback kind is left.
    EXPECT_EQ(describe_error(std::make_exception_ptr(42)).kind, "unknown error");
}

TEST(ErrorWindow, HookWritesTheTraceAndShowsTheWindow) {
    for (const bool english : {false, true}) {
        set_error_window_english(english);
        QString title, text, informative, details;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Queued before the hook runs, because the hook holds this thread in the modal box; the
        // box's own event loop then fires the timer.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            informative = box->informativeText();
            details = box->detailedText();
            icon = box->icon();
            // Clicked last, after everything has been copied out: the click ends the box and lets
            // exception_hook return.
            box->buttons().front()->click();
        });
        const QString err = test::capture_stderr([] { exception_hook(raised()); });
        EXPECT_TRUE(err.startsWith("tarvel::ValueError: the value is wrong\n"));
        EXPECT_TRUE(err.contains("fail_deep_inside"));
        EXPECT_EQ(title, "Tarvel K2");
        EXPECT_EQ(text, error_window_text(english));
        EXPECT_EQ(informative, "the value is wrong");
        EXPECT_TRUE(details.startsWith("tarvel::ValueError: the value is wrong\n"));
        EXPECT_TRUE(details.contains("fail_deep_inside"));
        EXPECT_EQ(icon, QMessageBox::Critical);
    }
    set_error_window_english(false);
}

}  // namespace
}  // namespace tarvel::app
