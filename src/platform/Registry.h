#pragma once

#include "RegistryHive.h"

#include <QList>
#include <functional>
#include <memory>

// The two hives the program uses.
enum class RegistryRoot { CurrentUser, LocalMachine };

// One hive file: $XDG_CONFIG_HOME/tarnwick/user.reg for the current user (read and written)
// or /etc/xdg/tarnwick/machine.reg for the machine (read only). Loads once; reads are
// answered from memory. Writes are recorded and reach the file on save(), which re-reads
// the file under a lock and applies only this object's changes to it, so that two running
// instances that save different values both keep them.
class RegistryStore
{
public:
    // The steps of a save, in order; the test hook is called after each.
    enum class SaveStep { Locked, ReadBack, TempWritten, TempSynced, Renamed, DirSynced };

    RegistryStore(const QString& filePath, bool readOnly);

    // The process-wide store of a root, loaded on first use.
    static RegistryStore& shared(RegistryRoot root);
    // Drops the shared stores; the next use loads the files again.
    static void resetShared();
    static QString userHivePath();
    // Where the machine hive is read from; tests point it elsewhere.
    static void setMachineHivePath(const QString& path);
    static QString machineHivePath();
    // Called after each step of every save (test seam for interrupted saves).
    static void setSaveHook(std::function<void(SaveStep)> hook);
    // Receives each problem report (a damaged hive set aside) as a message for the user.
    // Without a handler the reports wait for takeLoadProblem().
    static void setProblemHandler(std::function<void(const QString&)> handler);

    // The reports not yet taken, one paragraph each; empty when everything loaded.
    QString takeLoadProblem();

    bool hasKey(const QString& path) const { return m_hive.hasKey(path); }
    QStringList subKeys(const QString& path) const { return m_hive.subKeys(path); }
    QStringList valueNames(const QString& path) const { return m_hive.valueNames(path); }
    std::optional<RegistryValue> value(const QString& path, const QString& name) const
    {
        return m_hive.value(path, name);
    }

    // The changing operations fail on a read-only store.
    bool createKey(const QString& path);
    bool deleteKey(const QString& path, bool recursive);
    bool setValue(const QString& path, const QString& name, const RegistryValue& value);
    bool deleteValue(const QString& path, const QString& name);

    bool hasChanges() const { return !m_changes.isEmpty(); }
    // Writes the changes made since the last save; true when there was nothing to write.
    // On failure the changes stay pending and error says why.
    bool save(QString* error = nullptr);

private:
    struct Change
    {
        enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
        QString path;
        QString name;
        RegistryValue value;
        bool recursive = false;
    };

    void load();
    // Parses the file's bytes; a damaged file is renamed aside and reported.
    RegistryHive readLocked(bool* readFailed);
    void setAside(const QString& why);
    void report(const QString& text);
    static void apply(RegistryHive& hive, const Change& change);

    QString m_path;
    bool m_readOnly;
    RegistryHive m_hive;
    QList<Change> m_changes;
    QStringList m_problems;
};
