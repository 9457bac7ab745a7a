#pragma once

// A check box for a finger: the whole row ticks it, not only its mark and text. A text wider
// than the box is elided in the middle, so that both the start and the differing end of a
// long device path stay in sight; the full text is the box's tooltip.

#include <QCheckBox>
#include <QString>

namespace tarvel::app {

class EntryCheckBox : public QCheckBox {
  public:
    explicit EntryCheckBox(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at the box's present width.
    QString shown_text() const;
    // As narrow as an elided text allows.
    QSize minimumSizeHint() const override;

  protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvel::app
