#pragma once

// Drives the modal windows a dialog opens in its own event loop, as an operator's finger
// would: `act` runs on the next shown modal window of type W.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace tarvel::app::test {

template <typename W>
void when_shown(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        W* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}

// Clicks the button labelled `label` of a message box; fails the test when there is none.
inline void answer(QMessageBox* box, const QString& label) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == label) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << label.toStdString() << " in " << box->text().toStdString();
    box->close();
}

}  // namespace tarvel::app::test
