/*
 * Cuts a list of names into fixed-size pages and keeps a zero-based index that each move clamps
 * back into range.
 */
#include "app/gui/boarddialog/slider.h"

#include <algorithm>

namespace tarvel::app {

// Rounds up: 17 names give (17 + 7) / 8 = 3 pages, and an empty list gives 0.
Slider::Slider(QStringList files)
    : files_(std::move(files)),
      total_pages_((files_.size() + MAX_FILES_PER_PAGE - 1) / MAX_FILES_PER_PAGE) {}

int Slider::current_page() const {
    return total_pages_ == 0 ? 0 : index_ + 1;
}

QStringList Slider::get_files_on_page() const {
    const int first = MAX_FILES_PER_PAGE * index_;
    // The last page may be short: with 17 names and index 2, first is 16 and end is 17, one name.
    const int end = std::min(MAX_FILES_PER_PAGE * (index_ + 1), static_cast<int>(files_.size()));
    return files_.mid(first, std::max(0, end - first));
}

void Slider::go_to_next() {
    ++index_;
    clamp_index();
}

void Slider::go_to_prev() {
    --index_;
    clamp_index();
}

void Slider::clamp_index() {
    // With no pages the upper bound would be -1, and std::clamp needs it not to be below the lower
    // one.
    index_ = std::clamp(index_, 0, std::max(0, total_pages_ - 1));
}

}  // namespace tarvel::app
