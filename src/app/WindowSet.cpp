// The set of explorer windows, restored when the main window is first shown and stored with
// the main window's settings.
#include "MainForm.h"

#include "app/WindowBounds.h"
#include "explorer/Child.h"
#include "settings/TPFormSettings.h"
#include "shell/ShellList.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
enum StoredState { stateNormal = 0, stateMinimized = 1, stateMaximized = 2 };
}

void TfrmMain::RestoreWindowSet()
{
    TPSetting& numChildren = PFormSettings1->SettingByName(QStringLiteral("NumChildren"));
    const int stored = numChildren.AsString().isEmpty() ? 0 : numChildren.AsInteger();
    // Nothing stored, nothing open at the last exit, or a damaged count: one new window.
    if (stored <= 0) {
        actNewWindowExecute();
        return;
    }
    setUpdatesEnabled(false);
    const int count = std::min(stored, int(MaxExplorerWindows));
    QList<int> states;
    for (int number = 1; number <= count; ++number)
        states.append(restoreExplorerWindow(number));
    // States last: showing a normal window after a maximized one would restore the latter,
    // as MDI frames do, so the maximized one comes after every other.
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* maximized = nullptr;
    for (int i = 0; i < count; ++i) {
        if (states[i] == stateMinimized)
            windows[i]->showMinimized();
        else if (states[i] == stateMaximized)
            maximized = windows[i];
    }
    if (maximized)
        maximized->showMaximized();
    updateNewWindowEnabled();
    rebuildWindowMenu();
    setUpdatesEnabled(true);
}

int TfrmMain::restoreExplorerWindow(int number)
{
    auto setting = [this, number](const char* stem) -> TPSetting& {
        return PFormSettings1->SettingByName(QLatin1String(stem) + QString::number(number));
    };
    QMdiSubWindow* window = addExplorerWindow();
    const QRect bounds(setting("Left").AsInteger(), setting("Top").AsInteger(),
                       setting("Width").AsInteger(), setting("Height").AsInteger());
    // Bounds never stored keep the platform's default size and place.
    if (bounds.width() > 0 && bounds.height() > 0)
        window->setGeometry(bounds);
    window->showNormal();
    auto* child = qobject_cast<TfrmChild*>(window->widget());
    const int stored = setting("View").AsInteger();
    const int view = stored >= TPTCustomShellList::vsIcon && stored <= TPTCustomShellList::vsReport
                         ? stored
                         : int(TPTCustomShellList::vsReport);
    child->List1->SetViewStyle(TPTCustomShellList::TViewStyle(view));
    // The menu and toolbar show the active window's style.
    if (child == activeChild)
        setViewStyle(view);
    child->OpenFolder(QStringLiteral("/"));
    return setting("State").AsInteger();
}

void TfrmMain::PFormSettings1PreSave()
{
    // Until the stored window set has been restored, the stored one is still the right one.
    if (m_startUp != StartUp::Done)
        return;
    PFormSettings1->SettingByName(QStringLiteral("NumChildren")).setAsInteger(ExplorerCount());
    PFormSettings1->SettingByName(QStringLiteral("PreviewOpen")).setAsBoolean(false);
    const QList<TfrmChild*> children = explorerWindows();
    for (int i = 0; i < std::min(int(children.size()), int(MaxExplorerWindows)); ++i) {
        auto setting = [this, i](const char* stem) -> TPSetting& {
            return PFormSettings1->SettingByName(QLatin1String(stem) + QString::number(i + 1));
        };
        auto* window = qobject_cast<QMdiSubWindow*>(children[i]->parentWidget());
        const QRect bounds = normalBounds(window);
        setting("Top").setAsInteger(bounds.top());
        setting("Left").setAsInteger(bounds.left());
        setting("Height").setAsInteger(bounds.height());
        setting("Width").setAsInteger(bounds.width());
        setting("State").setAsInteger(window->isMinimized()   ? stateMinimized
                                      : window->isMaximized() ? stateMaximized
                                                              : stateNormal);
        setting("View").setAsInteger(children[i]->List1->ViewStyle());
    }
}
