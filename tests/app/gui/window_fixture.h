/*
 * Gives each test a window that the platform has exposed, so it can be clicked and grabbed at
 * once. SetUp registers the metatypes and checks the temporary directory before make_window builds
 * the window over it. A test needing other settings or a media directory calls make_window again,
 * which replaces both the window and its file manager, so widget pointers fetched earlier must be
 * fetched anew.
 */
#pragma once

// A test fixture of the window on screen, shown before each test.

#include <gtest/gtest.h>

#include <QTest>

#include "app/oscilloscope/measuring_metatypes.h"
#include "tests/app/gui/window_on_screen.h"
#include "viewer/plot_curve.h"
#include "viewer/viewer.h"

namespace tarvel::app::test {

class WindowFixture : public ::testing::Test, public WindowOnScreen {
  protected:
    void SetUp() override {
        register_measuring_metatypes();
        ASSERT_TRUE(dir.isValid());
        make_window();
    }

    void make_window(MainWindowSettings s = default_settings(),
                     const std::optional<QString>& media_dir = std::nullopt) {
        show_window(dir.path(), s, media_dir);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <typename T>
    T* widget(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString score_label() const { return widget<QLabel>("label_score")->text(); }
    viewer::PlotCurve* plot_curve(int index) const {
        return window->ivc_viewer()->plot()->curves().at(static_cast<std::size_t>(index));
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
};

}  // namespace tarvel::app::test
