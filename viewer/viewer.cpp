/*
 * Wraps one newly created plot in a layout without margins, so that it fills and resizes with its
 * holder.
 */
#include "viewer/viewer.h"

#include <QVBoxLayout>

namespace tarvel::viewer {

Viewer::Viewer(QWidget* parent, const IvcViewerOptions& options)
    : QWidget(parent), plot_(new IvcViewer(parent, this, options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
}

}  // namespace tarvel::viewer
