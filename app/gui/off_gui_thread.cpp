/*
 * Runs a function on a temporary thread while a nested event loop serves the caller's thread, then
 * rethrows there whatever the function threw.
 */
#include "app/gui/off_gui_thread.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

namespace tarvel::app {

void run_off_gui_thread(const std::function<void()>& work) {
    std::exception_ptr error;
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create([&work, &error] {
        try {
            work();
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is parked
            // here until the thread is done.
            error = std::current_exception();
        }
    }));
    // Queued to the loop, so an early end is not missed.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop can quit before the thread has fully ended, and destroying a running QThread is
    // fatal.
    thread->wait();
    if (error) {
        std::rethrow_exception(error);
    }
}

}  // namespace tarvel::app
