/*
 * Runs a measurer in a thread of its own and owns both. The worker moves to the thread on start;
 * stopping asks it to finish, ends the event loop and waits for a limited time.
 */
#include "app/oscilloscope/measurer_thread.h"

#include <QThread>

#include "core/log.h"

namespace tarvel::app {

MeasurerThread::MeasurerThread(std::unique_ptr<OscilloscopeMeasurer> worker, QObject* parent)
    : QObject(parent), worker_(worker.release()), thread_(new QThread) {
    thread_->setObjectName(QStringLiteral("measurer"));
    connect(thread_, &QThread::started, worker_, &OscilloscopeMeasurer::start);
}

MeasurerThread::~MeasurerThread() {
    if (!stop()) {
        TARVEL_LOG_WARNING(
            QStringLiteral("The measurer thread did not end; it is left to the process exit"));
        // Worker and thread are deliberately leaked here: destroying a QThread that still runs
        // aborts the program.
        return;
    }
    if (!started_) {
        // A worker that was never started still belongs to the creating thread, and no finished
        // signal will delete it.
        delete worker_;
    }
    delete thread_;
}

void MeasurerThread::start() {
    if (started_) {
        return;
    }
    started_ = true;
    worker_->moveToThread(thread_);
    // Destroyed in its own thread, after the loop has ended.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

bool MeasurerThread::stop(std::chrono::milliseconds wait) {
    if (!started_) {
        return true;
    }
    if (worker_ != nullptr) {
        worker_->request_stop();
    }
    thread_->quit();
    if (!thread_->wait(static_cast<unsigned long>(wait.count()))) {
        return false;
    }
    // Deleted in its thread right after the loop ended.
    worker_ = nullptr;
    return true;
}

}  // namespace tarvel::app
