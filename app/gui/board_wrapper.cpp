/*
 * Keeps a plan and its path as one pair: update_board replaces both before it emits path_changed,
 * so listeners already find the new values.
 */
#include "app/gui/board_wrapper.h"

#include <QFileInfo>

namespace tarvel::app {

std::optional<core::Element> BoardWrapper::element() const {
    if (!board_ || board_->elements.empty()) {
        return std::nullopt;
    }
    return board_->elements.front();
}

void BoardWrapper::update_board(std::optional<core::Board> board, std::optional<QString> path) {
    board_ = std::move(board);
    path_ = std::move(path);
    Q_EMIT path_changed(path_ ? QFileInfo(*path_).fileName() : QString());
}

}  // namespace tarvel::app
