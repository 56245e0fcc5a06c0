#pragma once

#include "TPSettings.h"

#include <QList>

class TPFormSettings;

enum TPAppSaveLocType { palRegistry, palUser };

// Application-wide settings under Software\...\AppSettings, whose values the settings of
// linked forms can mirror (a form setting's RelAppSetting names one of them). Restored by
// restore(), saved when destroyed.
class TPAppSettings : public TPSettings
{
    Q_OBJECT
public:
    explicit TPAppSettings(QObject* parent = nullptr);
    ~TPAppSettings() override;

    void restore();
    void SaveSettings();
    TPAppSaveLocType SaveLocation() const { return m_saveLocation; }
    void setSaveLocation(TPAppSaveLocType location) { m_saveLocation = location; }

    QString GetKeyPath() const override;
    void SaveToRegistry() override;
    void LoadFromRegistry() override;
    void UserSave() override;
    void UserRestore() override;
    // Also passed to every linked form settings component.
    void setCompanyName(const QString& name) override;
    void setSoftwareName(const QString& name) override;
    void setSoftwareVersion(const QString& version) override;
    void setRegistryRootKey(TPRootKeyType root) override;

private:
    friend class TPFormSettings;
    void link(TPFormSettings* form);
    void unlink(TPFormSettings* form);

    TPAppSaveLocType m_saveLocation = palRegistry;
    // Each linked form unlinks itself when it is destroyed.
    QList<TPFormSettings*> m_linked;
};
