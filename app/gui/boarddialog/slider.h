#pragma once

// The pager of the test plan dialog: a list of names shown eight to a page.

#include <QStringList>

namespace tarvel::app {

class Slider {
  public:
    static constexpr int MAX_FILES_PER_PAGE = 8;

    explicit Slider(QStringList files);

    // The page on show from 1; 0 when there are no pages.
    int current_page() const;
    int total_pages() const { return total_pages_; }
    QStringList get_files_on_page() const;
    void go_to_next();
    void go_to_prev();

  private:
    void clamp_index();

    QStringList files_;
    int index_ = 0;
    int total_pages_;
};

}  // namespace tarvel::app
