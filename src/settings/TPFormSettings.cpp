/*
 * Keeps one window's settings: its declared settings, its position, size, window state and screen
 * size, and a most-recently-used file list. These are stored in the registry or handed to user
 * signal handlers. restore() captures each bound setting's current value, loads the declared
 * settings and a fresh set of temporary form-state settings from formStateSettings(), and
 * applyFormState() then moves and sizes the window from them. Saving goes through saveOnce(),
 * called by the event filter, the application's aboutToQuit and the destructor; m_savedSinceShown
 * lets only the first of these write per showing, and m_loaded stops these automatic saves until
 * restore() has run. Every MRU setter rebuilds the menu entries from m_mruList.
 */
#include "TPFormSettings.h"

#include "CommaText.h"
#include "FormState.h"
#include "SettingExceptions.h"
#include "SettingStorage.h"
#include "TPAppSettings.h"
#include "TPRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace {
// Throws unless owner is a widget that is a window. The constructor passes this check to the base
// initializer, so a non-window owner fails before any member is set up.
QWidget* requireForm(QObject* owner)
{
    auto* widget = qobject_cast<QWidget*>(owner);
    if (!widget || !widget->isWindow()) {
        throw EPFormSettingsException("Parent must be a TCustomForm descendent");
    }
    return widget;
}

// Linear search that returns the first setting with this name, or null when there is none. For
// example, formStateSettings() omits a setting when its pfs option is off.
TPSetting* findIn(const std::vector<std::unique_ptr<TPSetting>>& list, const QString& name)
{
    for (const auto& setting : list) {
        if (setting->Name == name) {
            return setting.get();
        }
    }
    return nullptr;
}

// A missing setting yields absent, so applyFormState reads -1 for any bound the save options
// exclude.
int intOr(const std::vector<std::unique_ptr<TPSetting>>& list, const QString& name, int absent)
{
    TPSetting* setting = findIn(list, name);
    return setting ? setting->AsInteger() : absent;
}
} // namespace

TPFormSettings::TPFormSettings(QObject* owner)
    : TPSettings(requireForm(owner)), m_form(static_cast<QWidget*>(owner)),
      m_formClass(owner->metaObject()),
      m_isMainForm(qobject_cast<QMainWindow*>(owner) && !m_form->parentWidget())
{
    m_bindRoot = m_form;
    const Qt::WindowFlags flags = m_form->windowFlags();
    const Qt::WindowType type = m_form->windowType();
    const bool fixedSize = m_form->minimumSize() == m_form->maximumSize();
    // The window's kind narrows the defaults (pfsAll, MRU length 4). A frameless window stores
    // nothing and gets no MRU list. A dialog, tool window, sheet, or window whose minimum and
    // maximum sizes match keeps only its position. A customized frame without minimize or maximize
    // buttons keeps everything except its window state.
    if (flags.testFlag(Qt::FramelessWindowHint)) {
        m_saveOptions = 0;
        m_mruLength = 0;
    } else if (type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet || fixedSize) {
        m_saveOptions = pfsLeft | pfsTop;
        m_mruLength = 0;
    } else if (flags.testFlag(Qt::CustomizeWindowHint) &&
               !(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))) {
        m_saveOptions &= ~pfsState;
    }
    // Seeds the normal bounds, so a window that is saved while maximized or minimized, before any
    // move or resize, still has a rectangle to store.
    m_normalBounds = QRect(m_form->pos(), m_form->size());
    // The filter watches the form's show, close, hide, state and geometry events, and never
    // consumes one.
    m_form->installEventFilter(this);
    // Without an application object there is no quit signal, and saving relies on the form's
    // events and on the destructor alone.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &TPFormSettings::saveOnce);
    }
}

TPFormSettings::~TPFormSettings()
{
    // Unlinks first, so the application settings stop listing this component. saveOnce can throw
    // from a registry write or flush, and that exception must not leave the destructor.
    if (m_appSettings) {
        m_appSettings->unlink(this);
    }
    try {
        saveOnce();
    } catch (const std::exception& error) {
        qWarning("Settings of %s not saved: %s", qPrintable(m_form->objectName()), error.what());
    }
}

bool TPFormSettings::formIsBeingDestroyed() const
{
    // Inside the form's base destructors its own class (and its slots) are gone.
    return m_form->metaObject() != m_formClass;
}

QSize TPFormSettings::screenSize() const
{
    // A size set through setScreenSize wins. Otherwise the form's screen is used, then the primary
    // screen, and an invalid size results when neither exists.
    if (m_screenSize.isValid()) {
        return m_screenSize;
    }
    QScreen* screen = m_form->screen() ? m_form->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

// The form's object name is the default last key segment. OnSetFormKeyName handlers may replace it
// through the reference before it is appended to keyPrefix(). Emitting a signal is a non-const
// call, hence the casts.
QString TPFormSettings::GetKeyPath() const
{
    QString name = m_form->objectName();
    emit const_cast<TPFormSettings*>(this)->OnSetFormKeyName(const_cast<TPFormSettings*>(this),
                                                             name);
    return keyPrefix() + name;
}

void TPFormSettings::restore()
{
    // A second call does nothing, so the load values captured below remain those from before the
    // first load.
    if (m_loaded) {
        return;
    }
    // Records each bound property's value before anything is loaded; changedSinceLoad compares
    // against it later.
    for (const auto& setting : m_settings) {
        setting->captureLoadValue();
    }
    emit OnPreRestore(this);
    // For pslStream and pslStorage nothing is loaded here; only the pre and post signals run.
    if (m_saveLocation == pslRegistry) {
        if (autoRestoreContinues()) {
            LoadFromRegistry();
        }
    } else if (m_saveLocation == pslUser) {
        UserRestore();
    }
    emit OnPostRestore(this);
    // Set whichever location was chosen, and it enables the automatic saves in saveOnce.
    m_loaded = true;
}

void TPFormSettings::SaveSettings()
{
    emit OnPreSave(this);
    if (m_saveLocation == pslRegistry) {
        if (autoSaveContinues()) {
            SaveToRegistry();
        }
    } else if (m_saveLocation == pslUser) {
        UserSave();
    }
    emit OnPostSave(this);
}

void TPFormSettings::saveOnce()
{
    // Skips when this showing was already saved or when restore() never ran, so unloaded defaults
    // are never written automatically.
    if (m_savedSinceShown || !m_loaded) {
        return;
    }
    // Set before saving, so the Hide that follows a Close, or a later destructor call, finds this
    // showing already saved.
    m_savedSinceShown = true;
    // While the form is being torn down its handlers must not run; what they would have
    // written keeps its last value.
    const QSignalBlocker blocker(formIsBeingDestroyed() ? this : nullptr);
    SaveSettings();
}

// Builds new unbound settings on each call, named after their stored values. Unless loading
// replaces them, the defaults -1, false and empty are what applyFormState sees. ScreenRes is kept
// whenever any save option is on.
std::vector<std::unique_ptr<TPSetting>> TPFormSettings::formStateSettings() const
{
    std::vector<std::unique_ptr<TPSetting>> state;
    auto add = [&](const QString& name) -> TPSetting& {
        state.push_back(std::make_unique<TPSetting>(nullptr, TPSettingDeclaration{name, {}, {}}));
        return *state.back();
    };
    const std::pair<int, const char*> bounds[] = {
        {pfsLeft, "Left"}, {pfsTop, "Top"}, {pfsWidth, "Width"}, {pfsHeight, "Height"}};
    for (const auto& [option, name] : bounds) {
        if (m_saveOptions & option) {
            add(name).setAsInteger(-1);
        }
    }
    if (m_saveOptions & pfsState) {
        add("MainForm").setAsBoolean(false);
        add("State").setAsInteger(-1);
    }
    if (m_saveOptions != 0) {
        add("ScreenRes").setAsString(QString());
    }
    // MRUList starts without a value; applyFormState uses it only when it was loaded as a string
    // list.
    if (m_mruLength > 0) {
        add("MRUList");
    }
    return state;
}

void TPFormSettings::fillFormState(std::vector<std::unique_ptr<TPSetting>>& state)
{
    // A minimized, maximized or full-screen window does not report its normal geometry, so the
    // rectangle tracked by the event filter is stored instead. For example, a window maximized
    // from 100,100 with size 800x600 still saves Left 100 and Width 800.
    const Qt::WindowStates windowState = m_form->windowState();
    const bool normal =
        !(windowState & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect bounds = normal ? QRect(m_form->pos(), m_form->size()) : m_normalBounds;
    const bool minimized = windowState.testFlag(Qt::WindowMinimized);
    // Remembered so the event filter can tell whether a later minimize of the main form needs
    // another save.
    m_appMinimizedAtSave = minimized && isMainForm();
    for (const auto& setting : state) {
        const QString& name = setting->Name;
        if (name == "Left") {
            setting->setAsInteger(bounds.x());
        } else if (name == "Top") {
            setting->setAsInteger(bounds.y());
        } else if (name == "Width") {
            setting->setAsInteger(bounds.width());
        } else if (name == "Height") {
            setting->setAsInteger(bounds.height());
        } else if (name == "MainForm") {
            setting->setAsBoolean(isMainForm());
        } else if (name == "State") {
            // Minimized gives 1, maximized 2 and anything else 0; minimized wins when both flags
            // are set.
            setting->setAsInteger(minimized                                   ? 1
                                  : windowState.testFlag(Qt::WindowMaximized) ? 2
                                                                              : 0);
        } else if (name == "ScreenRes") {
            setting->setAsString(ScreenResText(screenSize()));
        } else if (name == "MRUList") {
            // Also cuts the list kept in memory, so it matches what is stored.
            m_mruList = m_mruList.mid(0, m_mruLength);
            setting->setAsStrings(m_mruList);
        }
    }
}

// Missing bounds read as -1. The final rectangle is left to RestoredFormBounds, which also
// receives the screen size, the current geometry and the centered flag.
void TPFormSettings::applyFormState(std::vector<std::unique_ptr<TPSetting>>& state)
{
    StoredFormBounds stored;
    stored.left = intOr(state, "Left", -1);
    stored.top = intOr(state, "Top", -1);
    stored.width = intOr(state, "Width", -1);
    stored.height = intOr(state, "Height", -1);
    if (TPSetting* res = findIn(state, "ScreenRes")) {
        stored.screenRes = res->AsString();
    }
    const QRect bounds =
        RestoredFormBounds(stored, screenSize(), QRect(m_form->pos(), m_form->size()), m_centered);
    m_form->move(bounds.topLeft());
    m_form->resize(bounds.size());
    // Also becomes the normal bounds, so a window restored as maximized later saves this
    // rectangle.
    m_normalBounds = bounds;
    // A stored 1 or 2 adds the minimized or maximized flag to the current state; 0 or -1 leaves
    // the state as it is.
    const int windowState = intOr(state, "State", -1);
    if (windowState == 1) {
        m_form->setWindowState(m_form->windowState() | Qt::WindowMinimized);
    } else if (windowState == 2) {
        m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
    }
    TPSetting* mru = findIn(state, "MRUList");
    // Only a value loaded as a string list replaces the list; a missing or differently typed value
    // keeps the current list and menu.
    if (mru && mru->value().kind == pvkStrings) {
        m_mruList = CommaTextSplit(mru->value().text);
        rebuildMru();
    }
}

// The declared settings and then the form-state settings are read from the same key; only the
// latter are applied to the window.
void TPFormSettings::LoadFromRegistry()
{
    TPRegistry registry(registryRoot());
    const QString key = GetKeyPath();
    for (const auto& setting : m_settings) {
        LoadSettingFromRegistry(*setting, registry, key);
    }
    std::vector<std::unique_ptr<TPSetting>> state = formStateSettings();
    for (const auto& setting : state) {
        LoadSettingFromRegistry(*setting, registry, key);
    }
    applyFormState(state);
}

void TPFormSettings::SaveToRegistry()
{
    TPRegistry registry(registryRoot());
    const QString key = GetKeyPath();
    for (const auto& setting : m_settings) {
        SaveSettingToRegistry(*setting, registry, key, SaveAll());
    }
    std::vector<std::unique_ptr<TPSetting>> state = formStateSettings();
    fillFormState(state);
    for (const auto& setting : state) {
        SaveSettingToRegistry(*setting, registry, key, SaveAll());
    }
    // Sends both sets to the hive file together; Flush raises ERegistryException when that fails.
    registry.Flush();
}

void TPFormSettings::UserSave()
{
    // With no OnUserSave handler connected, nothing is gathered, not even the form state.
    if (!userSaveConnected()) {
        return;
    }
    for (const auto& setting : m_settings) {
        emit OnUserSave(this, *setting);
    }
    // Handlers receive one signal per declared setting, then one per filled form-state setting.
    std::vector<std::unique_ptr<TPSetting>> state = formStateSettings();
    fillFormState(state);
    for (const auto& setting : state) {
        emit OnUserSave(this, *setting);
    }
}

void TPFormSettings::UserRestore()
{
    // The form state is applied only from what the handlers set; bounds they leave alone stay at
    // -1.
    if (!userRestoreConnected()) {
        return;
    }
    for (const auto& setting : m_settings) {
        emit OnUserRestore(this, *setting);
    }
    std::vector<std::unique_ptr<TPSetting>> state = formStateSettings();
    for (const auto& setting : state) {
        emit OnUserRestore(this, *setting);
    }
    applyFormState(state);
}

bool TPFormSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Only the form's own events are handled.
    if (watched != m_form) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        // Each new showing allows one more automatic save.
        m_savedSinceShown = false;
        break;
    case QEvent::Close:
    case QEvent::Hide:
        // Whichever of Close and Hide arrives first writes; the other finds m_savedSinceShown
        // already set.
        saveOnce();
        break;
    case QEvent::WindowStateChange: {
        const bool wasMinimized =
            static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
        const bool minimized = m_form->windowState().testFlag(Qt::WindowMinimized);
        if (minimized && !wasMinimized && isMainForm()) {
            // Minimizing the application saves once more, unless the last save already
            // recorded it minimized.
            if (!m_appMinimizedAtSave) {
                m_savedSinceShown = false;
            }
            saveOnce();
        } else if (wasMinimized && !minimized) {
            // Leaving the minimized state reopens saving, so the next close or hide records the
            // restored window.
            m_savedSinceShown = false;
        }
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        // Geometry changes while minimized, maximized or full screen are ignored, which keeps the
        // last normal rectangle for fillFormState.
        if (!(m_form->windowState() &
              (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
            m_normalBounds = QRect(m_form->pos(), m_form->size());
        }
        break;
    default:
        break;
    }
    return false;
}

TPAppSettings* TPFormSettings::AppSettingsCtrl() const
{
    return m_appSettings;
}

void TPFormSettings::setAppSettingsCtrl(TPAppSettings* appSettings)
{
    // Leaves the old controller's list before switching; passing null only unlinks.
    if (m_appSettings) {
        m_appSettings->unlink(this);
    }
    m_appSettings = appSettings;
    if (!appSettings) {
        return;
    }
    appSettings->link(this);
    setCompanyName(appSettings->CompanyName());
    setSoftwareName(appSettings->SoftwareName());
    setSoftwareVersion(appSettings->SoftwareVersion());
    copyRelayedValues();
}

void TPFormSettings::copyRelayedValues()
{
    for (const auto& setting : m_settings) {
        // Settings without RelAppSetting are skipped. A named one that the controller lacks, or
        // any one when no controller is set, gets an empty value, which setValue also writes into
        // a bound property.
        if (setting->RelAppSetting.isEmpty()) {
            continue;
        }
        TPSetting* source =
            m_appSettings ? m_appSettings->FindSetting(setting->RelAppSetting) : nullptr;
        setting->setValue(source ? source->value() : TPSettingValue());
    }
}

void TPFormSettings::setMRULength(int length)
{
    // Lengths outside 0 to 9 are ignored. A shorter length cuts the list at once; for example,
    // five entries with length 3 keep the first three.
    if (length < 0 || length > 9) {
        return;
    }
    m_mruLength = length;
    m_mruList = m_mruList.mid(0, length);
    rebuildMru();
}

void TPFormSettings::setMRUMenuItem(QAction* anchor)
{
    // Removes the entries under the old anchor before replacing it, or they would stay in the old
    // menu.
    RemoveMruEntries(m_mruAnchor, m_mruPlacement);
    m_mruAnchor = anchor;
    rebuildMru();
}

void TPFormSettings::setMRUDisplay(TPMRUDisplayType display)
{
    m_mruDisplay = display;
    rebuildMru();
}

void TPFormSettings::setMRUMaxItemWidth(int width)
{
    // Widths outside 100 to 300 pixels are ignored without notice.
    if (width < 100 || width > 300) {
        return;
    }
    m_mruMaxItemWidth = width;
    rebuildMru();
}

void TPFormSettings::setMRUPlacement(TPMRUPlacement placement)
{
    // Removes the entries at the old placement before it changes, for the same reason as
    // setMRUMenuItem.
    RemoveMruEntries(m_mruAnchor, m_mruPlacement);
    m_mruPlacement = placement;
    rebuildMru();
}

void TPFormSettings::setMRUValidate(bool validate)
{
    m_mruValidate = validate;
    rebuildMru();
}

void TPFormSettings::setMRUList(const QStringList& list)
{
    m_mruList = list;
    rebuildMru();
}

void TPFormSettings::AddToMRU(const QString& path)
{
    // removeAll drops every existing copy, so adding b to [a, b, c] gives [b, a, c]; with length 0
    // the list ends empty.
    m_mruList.removeAll(path);
    m_mruList.prepend(path);
    m_mruList = m_mruList.mid(0, m_mruLength);
    rebuildMru();
}

QString TPFormSettings::mruDisplayText(const QString& path) const
{
    // pmdFileOnly shows just the file name and pmdAbbPath an elided path; pmdFullPath shows the
    // path unchanged.
    switch (m_mruDisplay) {
    case pmdFileOnly:
        return QFileInfo(path).fileName();
    case pmdAbbPath: {
        // Qt's elision may overshoot by a few pixels; narrow the target until it fits.
        const QFontMetrics metrics(m_form->font());
        QString text = metrics.elidedText(path, Qt::ElideMiddle, m_mruMaxItemWidth);
        // Each pass lowers the target by one pixel, until the text fits the maximum width or the
        // target reaches zero.
        for (int target = m_mruMaxItemWidth - 1;
             metrics.horizontalAdvance(text) > m_mruMaxItemWidth && target > 0; --target) {
            text = metrics.elidedText(path, Qt::ElideMiddle, target);
        }
        return text;
    }
    case pmdFullPath:
        break;
    }
    return path;
}

void TPFormSettings::rebuildMru()
{
    if (m_mruValidate) {
        // Walks backward so removeAt does not shift entries still to be checked. Paths that are
        // not existing files are dropped from the list itself, not only from the menu.
        for (qsizetype i = m_mruList.size() - 1; i >= 0; --i) {
            if (!QFileInfo(m_mruList[i]).isFile()) {
                m_mruList.removeAt(i);
            }
        }
    }
    // Entries are rebuilt from scratch, so captions always match the list.
    RemoveMruEntries(m_mruAnchor, m_mruPlacement);
    const QList<QAction*> created =
        BuildMruEntries(m_mruAnchor, m_mruPlacement, m_mruList, m_mruLength,
                        [this](const QString& path) { return mruDisplayText(path); });
    // Each action captures its own pointer, so a click reports the entry it came from.
    for (QAction* entry : created) {
        connect(entry, &QAction::triggered, this, [this, entry] { mruClicked(entry); });
    }
}

void TPFormSettings::mruClicked(QAction* entry)
{
    // The entry's 1-based position among the container's entries selects the path at the same
    // position in m_mruList. An unknown action gives -1 from indexOf, which becomes 0 and emits
    // nothing.
    const int index = int(MruEntries(MruContainer(m_mruAnchor, m_mruPlacement)).indexOf(entry)) + 1;
    if (index > 0) {
        emit OnMRUClick(this, entry, m_mruList.value(index - 1), index);
    }
}
