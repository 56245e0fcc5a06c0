#include "cli/CliCommands.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Commands draw pictures (metafile text needs fonts), which takes a GUI application;
    // tarnwick-cli never opens a window, so it needs no display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwick-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.12"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runCli(QCoreApplication::arguments(), out, err);
}
