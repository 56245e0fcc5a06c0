/*
 * Base of the settings collections: it keeps one TPSetting per distinct declaration, finds them by
 * name, builds the registry key prefix from the company, software and version names, and turns the
 * root-key choice into a registry hive. The company name starts as the machine's registered
 * organization, read once in the constructor. Its signals let subclasses ask whether any user save
 * or restore handler is connected, and let handlers stop an automatic save or restore through a
 * bool they may clear.
 */
#include "TPSettings.h"

#include "SettingExceptions.h"

#include <QMetaMethod>

#include <algorithm>

namespace {
const char organizationKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
} // namespace

TPSettings::TPSettings(QObject* parent) : QObject(parent)
{
    // The machine's registered organization, when the machine hive names one.
    const std::optional<RegistryValue> organization =
        RegistryStore::shared(RegistryRoot::LocalMachine)
            .value(organizationKey, "RegisteredOrganization");
    // Only a string value is taken; a missing value or any other type leaves the company name
    // empty, so keyPrefix then leaves it out.
    if (organization && organization->type == REG_SZ) {
        m_companyName = organization->toText();
    }
}

TPSettings::~TPSettings() = default;

// Declarations are handled in order, so when one is refused the ones before it in the same list
// stay declared. Equality covers all four fields: two declarations with the same Name but
// different BoundProperty are both kept, and FindSetting then returns the earlier one.
void TPSettings::declare(const QList<TPSettingDeclaration>& declarations)
{
    for (const TPSettingDeclaration& declaration : declarations) {
        if (declaration.Name.isEmpty() && declaration.BoundProperty.isEmpty()) {
            throw EPSettingsException("A setting needs a name or a bound property");
        }
        // Compared in place: building the list of declarations for each one made declaring
        // a form's settings quadratic.
        const bool declared =
            std::any_of(m_settings.begin(), m_settings.end(), [&](const auto& setting) {
                return TPSettingDeclaration{setting->Name, setting->BoundProperty,
                                            setting->RelAppSetting,
                                            setting->Encrypted} == declaration;
            });
        if (!declared) {
            m_settings.push_back(std::make_unique<TPSetting>(m_bindRoot, declaration));
        }
    }
}

QList<TPSettingDeclaration> TPSettings::declarations() const
{
    QList<TPSettingDeclaration> list;
    for (const auto& setting : m_settings) {
        list.append(
            {setting->Name, setting->BoundProperty, setting->RelAppSetting, setting->Encrypted});
    }
    return list;
}

// A linear scan in declaration order. An empty name matches the first setting declared with only a
// bound property.
TPSetting* TPSettings::FindSetting(const QString& name) const
{
    for (const auto& setting : m_settings) {
        if (setting->Name == name) {
            return setting.get();
        }
    }
    return nullptr;
}

TPSetting& TPSettings::SettingByName(const QString& name) const
{
    if (TPSetting* setting = FindSetting(name)) {
        return *setting;
    }
    throw EPSettingsException(QString("No such setting: \"%1\"").arg(name));
}

void TPSettings::setCompanyName(const QString& name)
{
    m_companyName = name;
}

void TPSettings::setSoftwareName(const QString& name)
{
    m_softwareName = name;
}

void TPSettings::setSoftwareVersion(const QString& version)
{
    m_softwareVersion = version;
}

void TPSettings::setRegistryRootKey(TPRootKeyType root)
{
    m_rootKey = root;
}

// Example: company "Co", software "", version "2" gives "Software\Co\2\".
QString TPSettings::keyPrefix() const
{
    QString path = "Software\\";
    for (const QString& part : {m_companyName, m_softwareName, m_softwareVersion}) {
        if (!part.isEmpty()) {
            path += part + "\\";
        }
    }
    return path;
}

RegistryRoot TPSettings::registryRoot() const
{
    // Any value other than prkCurrentUser selects the machine hive.
    return m_rootKey == prkCurrentUser ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
}

// Lets a caller skip emitting per setting when no receiver would get the signal.
bool TPSettings::userSaveConnected() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&TPSettings::OnUserSave));
}

bool TPSettings::userRestoreConnected() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&TPSettings::OnUserRestore));
}

// Starts as true, so with no handler connected the automatic step goes on. Any handler that clears
// the flag stops it.
bool TPSettings::autoSaveContinues()
{
    bool carryOn = true;
    emit OnAutoSave(this, carryOn);
    return carryOn;
}

bool TPSettings::autoRestoreContinues()
{
    bool carryOn = true;
    emit OnAutoRestore(this, carryOn);
    return carryOn;
}
