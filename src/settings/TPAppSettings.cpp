/*
 * Holds the application-wide settings and keeps a list of linked form settings, passing company,
 * software, version and root key changes on to them. restore and SaveSettings emit pre and post
 * signals around the registry load or save, or around one user signal per setting. After a restore
 * each linked form copies its relayed values. The destructor saves once more.
 */
#include "TPAppSettings.h"

#include "SettingStorage.h"
#include "TPFormSettings.h"
#include "TPRegistry.h"

TPAppSettings::TPAppSettings(QObject* parent) : TPSettings(parent) {}

TPAppSettings::~TPAppSettings()
{
    // Errors from saving are logged rather than thrown, since a destructor must not throw.
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        qWarning("Application settings not saved: %s", error.what());
    }
}

void TPAppSettings::link(TPFormSettings* form)
{
    // Linking twice is ignored, so each form gets each forwarded change once.
    if (!m_linked.contains(form)) {
        m_linked.append(form);
    }
}

void TPAppSettings::unlink(TPFormSettings* form)
{
    m_linked.removeAll(form);
}

QString TPAppSettings::GetKeyPath() const
{
    return keyPrefix() + "AppSettings";
}

void TPAppSettings::restore()
{
    emit OnPreRestore(this);
    if (m_saveLocation == palRegistry) {
        if (autoRestoreContinues()) {
            LoadFromRegistry();
        }
    } else {
        UserRestore();
    }
    emit OnPostRestore(this);
    // Runs after OnPostRestore, so forms copy the values as the handlers left them.
    for (TPFormSettings* form : std::as_const(m_linked)) {
        form->copyRelayedValues();
    }
}

void TPAppSettings::SaveSettings()
{
    emit OnPreSave(this);
    if (m_saveLocation == palRegistry) {
        if (autoSaveContinues()) {
            SaveToRegistry();
        }
    } else {
        UserSave();
    }
    emit OnPostSave(this);
}

void TPAppSettings::LoadFromRegistry()
{
    TPRegistry registry(registryRoot());
    const QString key = GetKeyPath();
    for (const auto& setting : m_settings) {
        LoadSettingFromRegistry(*setting, registry, key);
    }
}

void TPAppSettings::SaveToRegistry()
{
    TPRegistry registry(registryRoot());
    const QString key = GetKeyPath();
    for (const auto& setting : m_settings) {
        SaveSettingToRegistry(*setting, registry, key, SaveAll());
    }
    // Flushed once after all settings are written.
    registry.Flush();
}

void TPAppSettings::UserSave()
{
    // Per-setting signals are emitted only when a receiver is connected.
    if (userSaveConnected()) {
        for (const auto& setting : m_settings) {
            emit OnUserSave(this, *setting);
        }
    }
}

void TPAppSettings::UserRestore()
{
    if (userRestoreConnected()) {
        for (const auto& setting : m_settings) {
            emit OnUserRestore(this, *setting);
        }
    }
}

void TPAppSettings::setCompanyName(const QString& name)
{
    // The own value is set first, then passed to every linked form.
    TPSettings::setCompanyName(name);
    for (TPFormSettings* form : std::as_const(m_linked)) {
        form->setCompanyName(name);
    }
}

void TPAppSettings::setSoftwareName(const QString& name)
{
    TPSettings::setSoftwareName(name);
    for (TPFormSettings* form : std::as_const(m_linked)) {
        form->setSoftwareName(name);
    }
}

void TPAppSettings::setSoftwareVersion(const QString& version)
{
    TPSettings::setSoftwareVersion(version);
    for (TPFormSettings* form : std::as_const(m_linked)) {
        form->setSoftwareVersion(version);
    }
}

void TPAppSettings::setRegistryRootKey(TPRootKeyType root)
{
    TPSettings::setRegistryRootKey(root);
    for (TPFormSettings* form : std::as_const(m_linked)) {
        form->setRegistryRootKey(root);
    }
}
