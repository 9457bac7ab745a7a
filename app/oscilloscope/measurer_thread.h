#pragma once

// The measurer thread and its worker, owned in one place so that the program, the tests and
// the benchmarks start and end them alike. The worker is moved to the thread by start() and
// starts from QThread::started. stop() sets the worker's stop flag directly (a queued request
// would wait behind a step blocked in a device poll), quits the thread's loop and waits a
// bounded time.
//
// When a stop times out the thread is still inside a device call. Destroying a running QThread
// aborts the process and destroying the worker would pull its measurers from under that call,
// so the object then leaks the thread and the worker deliberately: the process is ending, and
// the operating system reclaims both.

#include <QObject>
#include <chrono>
#include <memory>

#include "app/oscilloscope/oscilloscope_measurer.h"

class QThread;

namespace tarvel::app {

class MeasurerThread : public QObject {
    Q_OBJECT

  public:
    explicit MeasurerThread(std::unique_ptr<OscilloscopeMeasurer> worker,
                            QObject* parent = nullptr);
    // stop() if still running; never aborts the process.
    ~MeasurerThread() override;

    // Lives in the measurer thread once started; null once a stop has ended the thread.
    OscilloscopeMeasurer* worker() const { return worker_; }
    // moveToThread and QThread::start; worker->start() runs on QThread::started.
    void start();
    // Sets the stop flag, quits the thread's loop, waits at most `wait`. True when the thread
    // ended (or never ran). When false the thread is still blocked in a device call: the thread
    // and the worker are left alive, and the destructor leaks them.
    bool stop(std::chrono::milliseconds wait = std::chrono::seconds(10));

  private:
    OscilloscopeMeasurer* worker_;
    QThread* thread_;
    bool started_ = false;
};

}  // namespace tarvel::app
