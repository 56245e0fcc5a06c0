#include "Startup.h"

#include "app/BundledImages.h"
#include "app/MainForm.h"
#include "app/Splash.h"
#include "app/StartupWarmUp.h"
#include "app/TarnwickApplication.h"
#include "platform/FileVerbs.h"
#include "platform/FontWarmUp.h"
#include "platform/IconTheme.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"
#include "widgets/LazyIconStyle.h"

int runTarnwick(int& argc, char** argv, const std::function<void(TfrmMain&)>& beforeShow)
{
    FontWarmUp fonts;
    // The splash and toolbar pictures decode meanwhile; the windows below take them.
    auto pictures = std::make_unique<BundledImagePreload>();
    TarnwickApplication app(argc, argv);
    fonts.applicationReady();
    ChooseIconTheme();
    // Toolbars and the menu bar read their overflow pictures when they first overflow, the drive
    // buttons theirs when the window is painted.
    QApplication::setStyle(new LazyIconStyle);

    // The context menus' clipboard, trash, link and copy verbs run in the file-operation engine.
    platform::InstallFileVerbs();

    // A damaged settings file has been set aside by the time this runs; say so.
    RegistryStore::setProblemHandler([](const QString& problem) {
        MsgBox(problem, QStringLiteral("Error"), MsgBoxFlags::IconWarning);
    });

    // The splash picture has no text to lay out, so it shows while the fonts still load.
    auto* splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    // Only now: loading the plug-ins holds the dynamic linker's lock, which painting the
    // splash needs to start Qt's painting threads.
    StartupWarmUp warmUp;

    // The window and the dialogs lay out no text until shown: they are built while the fonts
    // still load.
    TfrmMain frmMain;
    pictures.reset();
    frmMain.setSplash(splash);
    frmMain.createDialogs();
    fonts.waitForFontConfig();

    // Ending the session or pressing Ctrl+C closes the window normally, so settings are saved.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &frmMain,
                     &QWidget::close);
    QObject::connect(&frmMain, &TfrmMain::frameShown, &frmMain, [&warmUp] { warmUp.frameShown(); });
    if (beforeShow)
        beforeShow(frmMain);
    frmMain.show();
    const int exitCode = app.exec();
    fonts.finish();
    return exitCode;
}
