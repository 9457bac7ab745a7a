#pragma once

// The plot holder the main windows put into their frames: a plain widget whose only child is
// the plot. The holder's parent becomes the plot's owner (the widget a screenshot grabs).

#include <QWidget>

#include "viewer/ivc_viewer.h"

namespace tarvel::viewer {

class Viewer : public QWidget {
    Q_OBJECT

  public:
    explicit Viewer(QWidget* parent = nullptr, const IvcViewerOptions& options = {});

    IvcViewer* plot() const { return plot_; }

  private:
    IvcViewer* plot_;
};

}  // namespace tarvel::viewer
