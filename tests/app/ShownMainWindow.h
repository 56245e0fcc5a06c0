#pragma once

#include "app/MainForm.h"

#include <QSignalSpy>

#include <memory>

// The main window as the program shows it: its dialogs made, shown, and its first-show steps
// (the restored explorer windows among them) done.
inline std::unique_ptr<TfrmMain> showMainWindow()
{
    auto main = std::make_unique<TfrmMain>();
    main->createDialogs();
    QSignalSpy shown(main.get(), &TfrmMain::formShown);
    main->show();
    if (shown.isEmpty())
        shown.wait(2000);
    return main;
}
