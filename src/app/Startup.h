#pragma once

#include <functional>

class TfrmMain;

// The program's start: splash, main window, dialogs in their fixed order, then the event loop
// until the main window closes. whenShown runs once the main window's start-up steps are done.
int runTarnwick(int& argc, char** argv, const std::function<void(TfrmMain&)>& whenShown = {});
