#pragma once

// The operator at the port selection: answers the window from the event loop that shows it.

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <thread>

#include "app/port_scan_progress_window.h"
#include "app/port_selection_window.h"

namespace tarvel::test {

using app::PortScanProgressWindow;
using app::PortSelectionWindow;

// Answers the next port selection window from the event loop that list_ports runs: ticks
// the entries whose texts are given and presses OK, or closes the window when `close`.
class PortOperator : public QObject {
  public:
    QStringList listed;
    QStringList progress_seen;
    bool answered = false;
    // Runs after the boxes are ticked, before OK: a device pulled at the last moment.
    std::function<void()> before_ok;

    void answer(const QStringList& tick, bool close = false) {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, tick, close] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<PortScanProgressWindow*>(widget);
                    progress != nullptr && progress->isVisible()) {
                    progress_seen << progress->text();
                }
                auto* window = qobject_cast<PortSelectionWindow*>(widget);
                if (window == nullptr || !window->isVisible()) {
                    continue;
                }
                poll->stop();
                answered = true;
                for (QCheckBox* box : window->entries()) {
                    listed << box->text();
                    if (tick.contains(box->text())) {
                        QTest::mouseClick(box, Qt::LeftButton);
                    }
                }
                if (close) {
                    window->close();
                } else {
                    if (before_ok) {
                        before_ok();
                    }
                    QTest::mouseClick(window->ok_button(), Qt::LeftButton);
                }
            }
        });
        poll->start(5);
    }
};

// Has `answer` called in the GUI thread as soon as the application object of the coming
// run exists, for windows that open inside its constructor. Joins its helper thread when it
// goes out of scope.
class AnswerWhenApplicationExists {
  public:
    AnswerWhenApplicationExists(PortOperator& port_operator, const QStringList& tick,
                                bool close = false)
        : thread_([&port_operator, tick, close] {
              for (int waited = 0; QCoreApplication::instance() == nullptr; waited += 2) {
                  if (waited > 10000) {
                      return;
                  }
                  QThread::msleep(2);
              }
              QMetaObject::invokeMethod(
                  QCoreApplication::instance(),
                  [&port_operator, tick, close] { port_operator.answer(tick, close); },
                  Qt::QueuedConnection);
          }) {}
    ~AnswerWhenApplicationExists() { thread_.join(); }
    AnswerWhenApplicationExists(const AnswerWhenApplicationExists&) = delete;
    AnswerWhenApplicationExists& operator=(const AnswerWhenApplicationExists&) = delete;

  private:
    std::thread thread_;
};

}  // namespace tarvel::test
