#pragma once

#include "TPSetting.h"
#include "platform/Registry.h"

#include <QObject>
#include <memory>
#include <vector>

enum TPRootKeyType { prkCurrentUser, prkLocalMachine };

// A list of settings stored under one registry key, "Software\" followed by the non-empty
// company, software and version names and the collection's own last element. The
// concrete collections are TPFormSettings (one per form) and TPAppSettings.
class TPSettings : public QObject
{
    Q_OBJECT
public:
    explicit TPSettings(QObject* parent);
    ~TPSettings() override;

    // Appends one setting per declaration; a declaration equal to one already present is
    // dropped. A declaration with neither Name nor BoundProperty is refused.
    void declare(const QList<TPSettingDeclaration>& declarations);
    QList<TPSettingDeclaration> declarations() const;

    // First setting whose Name equals name exactly; raises EPSettingsException otherwise.
    TPSetting& SettingByName(const QString& name) const;
    TPSetting* FindSetting(const QString& name) const;
    int SettingCount() const { return int(m_settings.size()); }

    QString CompanyName() const { return m_companyName; }
    QString SoftwareName() const { return m_softwareName; }
    QString SoftwareVersion() const { return m_softwareVersion; }
    TPRootKeyType RegistryRootKey() const { return m_rootKey; }
    bool SaveAll() const { return m_saveAll; }
    virtual void setCompanyName(const QString& name);
    virtual void setSoftwareName(const QString& name);
    virtual void setSoftwareVersion(const QString& version);
    virtual void setRegistryRootKey(TPRootKeyType root);
    void setSaveAll(bool saveAll) { m_saveAll = saveAll; }

    // The collection's registry key.
    virtual QString GetKeyPath() const = 0;
    virtual void SaveToRegistry() = 0;
    virtual void LoadFromRegistry() = 0;
    virtual void UserSave() = 0;
    virtual void UserRestore() = 0;

signals:
    void OnUserSave(QObject* Sender, TPSetting& Setting);
    void OnUserRestore(QObject* Sender, TPSetting& Setting);
    void OnPreSave(QObject* Sender);
    void OnPostSave(QObject* Sender);
    void OnPreRestore(QObject* Sender);
    void OnPostRestore(QObject* Sender);
    void OnAutoSave(QObject* Sender, bool& Continue);
    void OnAutoRestore(QObject* Sender, bool& Continue);

protected:
    // "Software\" and each non-empty name followed by "\".
    QString keyPrefix() const;
    RegistryRoot registryRoot() const;
    bool userSaveConnected() const;
    bool userRestoreConnected() const;
    // Whether the handlers let the automatic save or restore go on.
    bool autoSaveContinues();
    bool autoRestoreContinues();

    std::vector<std::unique_ptr<TPSetting>> m_settings;
    // Where bound paths start (the form); null for application settings.
    QObject* m_bindRoot = nullptr;

private:
    QString m_companyName;
    QString m_softwareName;
    QString m_softwareVersion;
    TPRootKeyType m_rootKey = prkCurrentUser;
    bool m_saveAll = true;
};
