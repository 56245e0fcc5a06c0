/*
 * Names the application and wraps every event delivery in notify, so exceptions stop there. EAbort
 * is swallowed. Other standard exceptions go to report, which prefers the installed filter to the
 * error box. Anything else first becomes a generic runtime_error.
 */
#include "TarnwickApplication.h"

#include "platform/MsgBox.h"
#include "platform/SilentAbort.h"

#include <stdexcept>

TarnwickApplication::TarnwickApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tarnwick"));
    setApplicationDisplayName(QStringLiteral("Tarnwick"));
    setApplicationVersion(QStringLiteral("1.12"));
    setOrganizationName(QStringLiteral("tarnwick"));
}

void TarnwickApplication::showException(const std::exception& error)
{
    MsgBox(QString::fromUtf8(error.what()), {}, MsgBoxFlags::IconStop);
}

void TarnwickApplication::report(const std::exception& error)
{
    if (m_errorFilter)
        m_errorFilter(error);
    else
        showException(error);
}

bool TarnwickApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        report(error);
    } catch (...) {
        report(std::runtime_error("An unexpected error occurred."));
    }
    // An event whose handler threw counts as not handled.
    return false;
}
