#pragma once

#include <functional>

class TfrmMain;

// The program's start: splash, main window, dialogs in their fixed order, then the event loop
// until the main window closes. beforeShow runs on the finished main window just before it is
// shown.
int runTarnwick(int& argc, char** argv, const std::function<void(TfrmMain&)>& beforeShow = {});
