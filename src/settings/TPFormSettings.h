#pragma once

#include "MruMenu.h"
#include "TPAppSettings.h"

#include <QAction>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

enum TPFormSaveOpts { pfsLeft = 1, pfsTop = 2, pfsWidth = 4, pfsHeight = 8, pfsState = 16 };
const int pfsAll = pfsLeft | pfsTop | pfsWidth | pfsHeight | pfsState;
enum TPSaveLocationType { pslRegistry, pslStream, pslStorage, pslUser };

// The settings of one form, stored under Software\...\<form name>: the declared settings,
// the form's position, size and window state, and an optional most-recently-used list
// shown in a menu. The form calls restore() once at the end of setting up its widgets;
// saving then happens by itself at the first close, hide or destruction of the form since
// it was last shown (and when the application quits).
class TPFormSettings : public TPSettings
{
    Q_OBJECT
public:
    // owner must be a window (a top-level widget, or the widget of an MDI sub-window);
    // otherwise raises EPFormSettingsException.
    explicit TPFormSettings(QObject* owner);
    ~TPFormSettings() override;

    // Loads the declared settings and applies the stored form state. Runs once.
    void restore();
    // Saves now, with OnPreSave first and OnPostSave last.
    void SaveSettings();

    QString GetKeyPath() const override;
    void SaveToRegistry() override;
    void LoadFromRegistry() override;
    void UserSave() override;
    void UserRestore() override;

    int FormSaveOpt() const { return m_saveOptions; }
    void setFormSaveOpt(int options) { m_saveOptions = options & pfsAll; }
    TPSaveLocationType SaveLocation() const { return m_saveLocation; }
    void setSaveLocation(TPSaveLocationType location) { m_saveLocation = location; }
    // The form's position is left to the restore, which centres it when nothing is stored.
    void setCentered(bool centered) { m_centered = centered; }
    // The screen size used for restoring and for "ScreenRes"; empty means the form's screen.
    void setScreenSize(const QSize& size) { m_screenSize = size; }
    QSize screenSize() const;
    // The application's main form: a main window without a parent.
    bool isMainForm() const { return m_isMainForm; }

    TPAppSettings* AppSettingsCtrl() const;
    void setAppSettingsCtrl(TPAppSettings* appSettings);
    // Copies the values of the linked application settings into the relayed settings.
    void copyRelayedValues();

    int MRULength() const { return m_mruLength; }
    void setMRULength(int length);
    QAction* MRUMenuItem() const { return m_mruAnchor; }
    void setMRUMenuItem(QAction* anchor);
    TPMRUDisplayType MRUDisplay() const { return m_mruDisplay; }
    void setMRUDisplay(TPMRUDisplayType display);
    int MRUMaxItemWidth() const { return m_mruMaxItemWidth; }
    void setMRUMaxItemWidth(int width);
    TPMRUPlacement MRUPlacement() const { return m_mruPlacement; }
    void setMRUPlacement(TPMRUPlacement placement);
    bool MRUValidate() const { return m_mruValidate; }
    void setMRUValidate(bool validate);
    QStringList MRUList() const { return m_mruList; }
    void setMRUList(const QStringList& list);
    int MRUCount() const { return int(m_mruList.size()); }
    // Puts a path at the head of the list, drops an older copy and cuts the list to length.
    void AddToMRU(const QString& path);

signals:
    void OnMRUClick(QObject* Sender, QAction* MenuItem, const QString& FileName, int MRUIndex);
    void OnSetFormKeyName(QObject* Sender, QString& FormKeyName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The temporary settings of the form state, in their stored order.
    std::vector<std::unique_ptr<TPSetting>> formStateSettings() const;
    void fillFormState(std::vector<std::unique_ptr<TPSetting>>& state);
    void applyFormState(std::vector<std::unique_ptr<TPSetting>>& state);
    void saveOnce();
    void rebuildMru();
    void mruClicked(QAction* entry);
    QString mruDisplayText(const QString& path) const;
    bool formIsBeingDestroyed() const;

    QWidget* m_form;
    const QMetaObject* m_formClass;
    bool m_isMainForm;
    QRect m_normalBounds;
    QSize m_screenSize;
    bool m_centered = false;
    bool m_loaded = false;
    bool m_savedSinceShown = false;
    bool m_appMinimizedAtSave = false;
    int m_saveOptions = pfsAll;
    TPSaveLocationType m_saveLocation = pslRegistry;
    QPointer<TPAppSettings> m_appSettings;

    int m_mruLength = 4;
    QPointer<QAction> m_mruAnchor;
    TPMRUDisplayType m_mruDisplay = pmdFullPath;
    int m_mruMaxItemWidth = 200;
    TPMRUPlacement m_mruPlacement = pmpDescending;
    bool m_mruValidate = true;
    QStringList m_mruList;
};
