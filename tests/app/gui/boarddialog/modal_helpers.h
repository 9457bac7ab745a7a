#pragma once

// Drives the modal windows a dialog opens in its own event loop, as an operator's finger
// would: `act` runs on the next shown modal window of type W.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <functional>

namespace tarvel::app::test {

// The returned watch is gone once it has acted; deleting it earlier stops the watch.
template <typename W>
QPointer<QTimer> when_shown(std::function<void(W*)> act) {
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
    return timer;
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

// The text of a box as the operator reads it, markup rendered.
inline QString shown_text(const QMessageBox* box) {
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const bool markup = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!markup) {
        return label->text();
    }
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

}  // namespace tarvel::app::test
