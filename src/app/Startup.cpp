#include "Startup.h"

#include "app/MainForm.h"
#include "app/Splash.h"
#include "app/TarnwickApplication.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"

int runTarnwick(int& argc, char** argv, const std::function<void(TfrmMain&)>& whenShown)
{
    FontConfigWarmUp fonts;
    TarnwickApplication app(argc, argv);

    // A damaged settings file has been set aside by the time this runs; say so.
    RegistryStore::setProblemHandler([](const QString& problem) {
        MsgBox(problem, QStringLiteral("Error"), MsgBoxFlags::IconWarning);
    });

    fonts.wait();
    auto* splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    TfrmMain frmMain;
    frmMain.setSplash(splash);
    frmMain.createDialogs();

    // Ending the session or pressing Ctrl+C closes the window normally, so settings are saved.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &frmMain,
                     &QWidget::close);
    if (whenShown)
        QObject::connect(
            &frmMain, &TfrmMain::formShown, &frmMain, [&frmMain, whenShown] { whenShown(frmMain); },
            Qt::QueuedConnection);
    frmMain.show();
    return app.exec();
}
