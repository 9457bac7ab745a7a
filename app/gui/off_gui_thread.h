#pragma once

// Runs slow file work (writing and flushing a plan) on a thread of its own while the GUI
// thread waits in an event loop: the window goes on drawing pairs and running its timers;
// the operator's input waits until the work is done.

#include <functional>

namespace tarvel::app {

// Returns when `work` has ended; an error it raised is raised here.
void run_off_gui_thread(const std::function<void()>& work);

}  // namespace tarvel::app
