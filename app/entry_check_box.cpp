/*
 * Draws a check box whose label shrinks with the widget and which reacts to a press anywhere in
 * its rectangle. The size policy and minimumSizeHint let a layout make it narrow, and paintEvent
 * then draws what shown_text returns for the present width. The stored text is never shortened, so
 * each repaint elides the full text afresh.
 */
#include "app/entry_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tarvel::app {

namespace {

const QChar ELLIPSIS(0x2026);

}  // namespace

EntryCheckBox::EntryCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setToolTip(text);
    // Narrower than its text when the room is short: the text is elided then.
    QSizePolicy policy = sizePolicy();
    // QCheckBox's own Minimum policy would treat the full text width as the least width; Preferred
    // lets the layout go down to minimumSizeHint. Changing a copy keeps the other parts of the
    // policy.
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
}

QString EntryCheckBox::shown_text() const {
    // The style may change the font when it polishes the widget, so this comes before measuring,
    // even for a box not shown yet.
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    // The contents rectangle leaves out the mark and its spacing, so only the room for the label
    // is measured. A text that fits comes back unchanged.
    const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contents.width());
}

QSize EntryCheckBox::minimumSizeHint() const {
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style adds the mark and margins around a label one ellipsis wide; the height still comes
    // from QCheckBox.
    const QSize ellipsis(fontMetrics().horizontalAdvance(ELLIPSIS), fontMetrics().height());
    const QSize box = style()->sizeFromContents(QStyle::CT_CheckBox, &option, ellipsis, this);
    return QSize(box.width(), QCheckBox::minimumSizeHint().height());
}

bool EntryCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void EntryCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shown_text();
    painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace tarvel::app
