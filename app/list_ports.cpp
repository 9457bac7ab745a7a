#include "app/list_ports.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

#include "app/port_scan_progress_window.h"
#include "app/port_selection_window.h"
#include "app/termination_signals.h"

namespace tarvel::app {

namespace {

// The probes run in a thread of their own, so that the progress window is drawn and the
// termination signals are served while a slow port is tried. Nothing else uses the device
// library yet, and every probe's measurer is gone when the thread ends.
QStringList scan_with_progress(const appcore::PortScanEnvironment& environment, bool& cancelled) {
    PortScanProgressWindow progress;
    appcore::PortScanEnvironment scan = environment;
    scan.progress = [&progress, outer = environment.progress](int index, int count,
                                                              const QString& port) {
        QMetaObject::invokeMethod(
            &progress,
            [&progress, index, count, port] { progress.set_progress(index, count, port); },
            Qt::QueuedConnection);
        if (outer) {
            outer(index, count, port);
        }
    };
    QStringList found;
    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            found = appcore::find_ravo_ports(scan);
        } catch (...) {
            error = std::current_exception();
        }
    }));
    thread->setObjectName(QStringLiteral("port scan"));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    close_on_termination_signals(&progress);
    progress.show();
    thread->start();
    loop.exec();
    thread->wait();
    close_on_termination_signals(nullptr);
    if (error) {
        std::rethrow_exception(error);
    }
    cancelled = progress.was_closed();
    return found;
}

}  // namespace

QStringList list_ports(const appcore::PortScanEnvironment& environment) {
    bool cancelled = false;
    const QStringList found = scan_with_progress(environment, cancelled);
    if (cancelled) {
        return {};
    }
    PortSelectionWindow window(found);
    QEventLoop loop;
    QObject::connect(&window, &PortSelectionWindow::closed, &loop, &QEventLoop::quit);
    close_on_termination_signals(&window);
    window.show();
    loop.exec();
    close_on_termination_signals(nullptr);
    return window.result().value_or(QStringList());
}

}  // namespace tarvel::app
