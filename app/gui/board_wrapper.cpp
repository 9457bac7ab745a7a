/*
 * Holds the plan and its path as a pair that update_board replaces together; the signal goes out
 * after both are stored, so a slot that reads the holder finds the new plan.
 */
#include "app/gui/board_wrapper.h"

#include <QFileInfo>

#include "core/filemanager/board_files.h"

namespace tarvel::app {

std::optional<core::Element> BoardWrapper::element() const {
    if (!board_) {
        return std::nullopt;
    }
    return core::test_plan_element(*board_);
}

void BoardWrapper::update_board(std::optional<core::Board> board, std::optional<QString> path) {
    board_ = std::move(board);
    path_ = std::move(path);
    Q_EMIT path_changed(path_ ? QFileInfo(*path_).fileName() : QString());
}

}  // namespace tarvel::app
