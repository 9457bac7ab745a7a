#pragma once

// Plans are written on a worker thread: a test that reads what a plan operation did waits
// for the window's plan session to be idle first.

#include <gtest/gtest.h>

#include <QTest>

#include "app/gui/main_window.h"

namespace tarvel::app::test {

inline void wait_for_plan_work(const MainWindow& window) {
    ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.plan_session().busy(); }, 30000));
}

}  // namespace tarvel::app::test
