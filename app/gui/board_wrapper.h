#pragma once

// The test plan in memory and the file it came from or goes to; both absent at start.

#include <QObject>
#include <QString>
#include <optional>

#include "core/elements/board.h"

namespace tarvel::app {

class BoardWrapper : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    const std::optional<core::Board>& board() const { return board_; }
    const std::optional<QString>& path() const { return path_; }
    // The element the operator works on (core::test_plan_element), absent without a plan.
    std::optional<core::Element> element() const;
    // Stores both; no arguments empty the holder.
    void update_board(std::optional<core::Board> board = std::nullopt,
                      std::optional<QString> path = std::nullopt);

  Q_SIGNALS:
    // The file-name part of the path; empty without a path.
    void path_changed(const QString& file_name);

  private:
    std::optional<core::Board> board_;
    std::optional<QString> path_;
};

}  // namespace tarvel::app
