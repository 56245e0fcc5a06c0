/*
 * Checks how one TPSetting is saved to and loaded from a registry store kept in a user hive file.
 * It covers the registry type and bytes each value kind produces, round trips, loading of missing
 * or unreadable values, where a bound setting is stored, scrambled values, removal of unchanged
 * values when SaveAll is off, a failing write and TPRegistry key navigation. Before each test,
 * init deletes the hive file and resets the shared store. The save helper writes through a fresh
 * TPRegistry and flushes it. onDisk then reads the file with a store of its own, so each check
 * sees what the file holds.
 */
#include "TestMain.h"
#include "settings/SettingExceptions.h"
#include "settings/SettingStorage.h"
#include "settings/TPRegistry.h"
#include "settings/TPSetting.h"

#include <QFile>

namespace {
const QString collection = "Software\\Tarnwick\\frmTest";

// Starts every test from an empty hive file.
void freshHive()
{
    QFile::remove(RegistryStore::userHivePath());
    // The shared store is reset as well, so tests that write through RegistryStore::shared also
    // start from the empty hive.
    RegistryStore::resetShared();
}

// The value as the hive file holds it, read by a store of its own.
std::optional<RegistryValue> onDisk(const QString& key, const QString& name)
{
    // An empty optional means nothing is stored under that name, which the removal test relies on.
    return RegistryStore(RegistryStore::userHivePath(), true).value(key, name);
}

void save(TPSetting& setting, bool saveAll = true)
{
    TPRegistry registry;
    // With saveAll true the value is written whether or not it changed since load; with false,
    // only changed values are written and unchanged ones are removed.
    SaveSettingToRegistry(setting, registry, collection, saveAll);
    // Flushing writes the changes to the hive file, which is where onDisk reads them.
    registry.Flush();
}

void load(TPSetting& setting)
{
    TPRegistry registry;
    LoadSettingFromRegistry(setting, registry, collection);
}
} // namespace

// A control with a text property for bound settings.
class TextHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER m_text)
public:
    QString m_text;
};

// One setting in the registry: value types and bytes, loading rules and failures.
class TestSettingStorage : public QObject
{
    Q_OBJECT
private slots:
    void init() { freshHive(); }

    void storedForm_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("data");
        // Each row pairs a value kind with its expected registry type and exact bytes: text as
        // REG_SZ, an integer as REG_DWORD and the other kinds as REG_BINARY.
        QTest::newRow("string") << int(pvkString) << quint32(REG_SZ) << QByteArray("a \"b\"");
        QTest::newRow("integer") << int(pvkInteger) << quint32(REG_DWORD)
                                 << QByteArray::fromHex("f9ffffff");
        QTest::newRow("float") << int(pvkFloat) << quint32(REG_BINARY)
                               << QByteArray::fromHex("03000000009899999999998900c0");
        QTest::newRow("boolean") << int(pvkBoolean) << quint32(REG_BINARY)
                                 << QByteArray::fromHex("0400000001");
        QTest::newRow("variant") << int(pvkVariant) << quint32(REG_BINARY)
                                 << QByteArray::fromHex("06000000020000003432");
        QTest::newRow("strings") << int(pvkStrings) << quint32(REG_BINARY)
                                 << QByteArray::fromHex("0700000003000000782c79");
    }
    void storedForm()
    {
        QFETCH(int, kind);
        QFETCH(quint32, type);
        QFETCH(QByteArray, data);
        // A null form and an empty path make the setting unbound, so it is stored under its own
        // name "Value" in the collection key.
        TPSetting setting(nullptr, {"Value", {}, {}, false});
        switch (kind) {
        case pvkString:
            setting.setAsString("a \"b\"");
            break;
        case pvkInteger:
            setting.setAsInteger(-7);
            break;
        case pvkFloat:
            setting.setAsFloat(-2.15);
            break;
        case pvkBoolean:
            setting.setAsBoolean(true);
            break;
        case pvkVariant:
            setting.setAsVariant(42);
            break;
        default:
            setting.setAsStrings({"x", "y"});
            break;
        }
        save(setting);
        const std::optional<RegistryValue> stored = onDisk(collection, "Value");
        QVERIFY(stored);
        QCOMPARE(stored->type, type);
        QCOMPARE(stored->data.toHex(), data.toHex());

        TPSetting back(nullptr, {"Value", {}, {}, false});
        load(back);
        // Loading into a new setting must give back the same kind and value.
        QVERIFY(back.value().sameAs(setting.value()));
    }

    void booleanThenInteger()
    {
        TPSetting setting(nullptr, {"ShowHiddenFiles", {}, {}, false});
        setting.setAsBoolean(true);
        save(setting);
        QCOMPARE(onDisk(collection, "ShowHiddenFiles"),
                 RegistryValue::binary(QByteArray::fromHex("0400000001")));
        TPSetting back(nullptr, {"ShowHiddenFiles", {}, {}, false});
        load(back);
        // The loaded value keeps the boolean kind rather than becoming an integer.
        QCOMPARE(int(back.value().kind), int(pvkBoolean));
        QVERIFY(back.AsBoolean());
        // A later integer write replaces the binary value with a DWORD under the same name, so the
        // stored type follows the current kind.
        setting.setAsInteger(1000);
        save(setting);
        QCOMPARE(onDisk(collection, "ShowHiddenFiles"), RegistryValue::dword(1000));
    }

    void neverSavedReadsEmpty()
    {
        TPSetting setting(nullptr, {"UserTool5", {}, {}, false});
        // Loading a name that was never saved leaves the setting empty: no text, 0 and false.
        load(setting);
        QCOMPARE(setting.AsString(), QString());
        QCOMPARE(setting.AsInteger(), 0);
        QCOMPARE(setting.AsBoolean(), false);
    }

    void unreadableValuesAreIgnored_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("data");
        // Each row writes bytes that cannot be read as a setting, and loading must skip them.
        QTest::newRow("expand string") << quint32(REG_EXPAND_SZ) << QByteArray("%HOME%");
        QTest::newRow("short dword") << quint32(REG_DWORD) << QByteArray("\x01", 1);
        QTest::newRow("short float") << quint32(REG_BINARY) << QByteArray::fromHex("0300000000");
        QTest::newRow("unknown kind") << quint32(REG_BINARY) << QByteArray::fromHex("0900000001");
        QTest::newRow("hidden kind") << quint32(REG_BINARY) << QByteArray::fromHex("08000000");
        QTest::newRow("too long text")
            << quint32(REG_BINARY) << QByteArray::fromHex("07000000ff00000061");
        QTest::newRow("other type") << quint32(11) << QByteArray(8, '\0');
    }
    void unreadableValuesAreIgnored()
    {
        QFETCH(quint32, type);
        QFETCH(QByteArray, data);
        RegistryStore& store = RegistryStore::shared(RegistryRoot::CurrentUser);
        QVERIFY(store.createKey(collection));
        QVERIFY(store.setValue(collection, "Value", {type, data}));
        TPSetting setting(nullptr, {"Value", {}, {}, false});
        // A value is set first, so a skipped load shows as "kept" surviving it.
        setting.setAsString("kept");
        load(setting);
        QCOMPARE(setting.AsString(), QString("kept"));
    }

    void boundSettingLocation()
    {
        TPSetting font(nullptr, {{}, "frmMain.Font.Charset", {}, false});
        // A bound setting is stored under the base key plus every path part but the last, which
        // becomes the value name; "frmMain.Font.Charset" puts "frmMain" in the key twice and names
        // the value "Charset".
        const SettingLocation where = LocateSetting(font, "Software\\Tarnwick\\frmMain");
        QCOMPARE(where.key, "Software\\Tarnwick\\frmMain\\frmMain\\Font");
        QCOMPARE(where.valueName, "Charset");
        // A named setting goes straight under the base key with its name, even when it also has a
        // path.
        TPSetting named(nullptr, {"NumChildren", "frmMain.Font", {}, false});
        QCOMPARE(LocateSetting(named, "K").key, "K");
        QCOMPARE(LocateSetting(named, "K").valueName, "NumChildren");
    }

    void scrambledSetting()
    {
        // The fourth initializer member set to true marks the setting as scrambled.
        TPSetting setting(nullptr, {"Secret", {}, {}, true});
        setting.setAsString("pass phrase");
        save(setting);
        const std::optional<RegistryValue> stored = onDisk(collection, "Secret");
        QVERIFY(stored);
        QCOMPARE(stored->type, quint32(REG_BINARY));
        // The value is binary of an exact size, and the plain text must not appear in its bytes.
        QCOMPARE(stored->data.size(), 14 + 4 + 11);
        QVERIFY(!stored->data.contains("pass"));
        TPSetting back(nullptr, {"Secret", {}, {}, true});
        load(back);
        QCOMPARE(back.AsString(), QString("pass phrase"));
    }

    void scrambledSettingWithoutCheckTextIsEmptied()
    {
        QObject form;
        form.setObjectName("frmTest");
        auto* holder = new TextHolder;
        holder->setParent(&form);
        holder->setObjectName("txtSecret");
        holder->m_text = "old";
        RegistryStore& store = RegistryStore::shared(RegistryRoot::CurrentUser);
        QVERIFY(store.createKey(collection + "\\txtSecret"));
        // Arbitrary bytes are written where the bound property's scrambled value would be.
        QVERIFY(store.setValue(collection + "\\txtSecret", "text",
                               RegistryValue::binary(QByteArray::fromHex("00112233445566778899"))));
        TPSetting setting(&form, {{}, "txtSecret.text", {}, true});
        load(setting);
        // Loading such a value empties the setting to pvkNone and clears the bound property
        // instead of keeping "old".
        QCOMPARE(int(setting.value().kind), int(pvkNone));
        QCOMPARE(holder->m_text, QString());
    }

    void unchangedValueIsRemovedWithoutSaveAll()
    {
        QObject form;
        form.setObjectName("frmTest");
        auto* holder = new TextHolder;
        holder->setParent(&form);
        holder->setObjectName("txtName");
        holder->m_text = "same";
        RegistryStore& store = RegistryStore::shared(RegistryRoot::CurrentUser);
        const QString key = collection + "\\txtName";
        QVERIFY(store.createKey(key));
        QVERIFY(store.setValue(key, "text", RegistryValue::text("stale")));
        // A second key holding a subkey and a value is set up for the check below, which shows
        // that a key with subkeys is not deleted.
        QVERIFY(store.createKey(collection + "\\Other\\Deeper"));
        QVERIFY(store.setValue(collection + "\\Other", "Keep", RegistryValue::dword(1)));

        TPSetting setting(&form, {{}, "txtName.text", {}, false});
        // The load value equals the current text "same", so the setting counts as unchanged.
        setting.captureLoadValue();
        // Without SaveAll an unchanged value is removed: the stale "text" value goes, and its key,
        // now empty, is deleted too.
        save(setting, false);
        QVERIFY(!onDisk(key, "text"));
        QVERIFY(!RegistryStore(RegistryStore::userHivePath(), true).hasKey(key));

        // A key that still holds subkeys stays.
        TPRegistry registry;
        // A leading backslash opens the path from the root, and false means a missing key is not
        // created.
        QVERIFY(registry.OpenKey("\\" + collection + "\\Other", false));
        QVERIFY(registry.DeleteValue("Keep"));
        registry.CloseKey();
        // DeleteKey fails because Deeper is still below Other, and Deeper can still be opened
        // afterwards.
        QVERIFY(!registry.DeleteKey("\\" + collection + "\\Other"));
        QVERIFY(registry.OpenKey("\\" + collection + "\\Other\\Deeper", false));

        // A changed value is written even without SaveAll.
        holder->m_text = "changed";
        save(setting, false);
        QCOMPARE(onDisk(key, "text"), RegistryValue::text("changed"));
    }

    void failedWriteRaises()
    {
        TPSetting setting(nullptr, {"Value", {}, {}, false});
        setting.setAsInteger(1);
        // The local machine hive is read-only here, so the save must throw ERegistryException
        // naming the value.
        TPRegistry machine(RegistryRoot::LocalMachine);
        try {
            SaveSettingToRegistry(setting, machine, collection, true);
            QFAIL("write to the read-only hive succeeded");
        } catch (const ERegistryException& error) {
            QCOMPARE(QString(error.what()), "Failed to set data for 'Value'");
        }
    }

    void openKeyPaths()
    {
        TPRegistry registry;
        QVERIFY(!registry.OpenKey("Software\\Missing", false));
        QVERIFY(registry.OpenKey("Software\\Tarnwick", true));
        QCOMPARE(registry.CurrentPath(), "Software\\Tarnwick");
        // A path without a leading backslash opens relative to the current key and extends
        // CurrentPath.
        QVERIFY(registry.OpenKey("frmMain", true));
        QCOMPARE(registry.CurrentPath(), "Software\\Tarnwick\\frmMain");
        // A leading backslash goes back to the root.
        QVERIFY(registry.OpenKey("\\Software", false));
        QCOMPARE(registry.CurrentPath(), "Software");
        QCOMPARE(registry.GetKeyNames(), QStringList{"Tarnwick"});
        QVERIFY(registry.HasSubKeys());
        registry.WriteString("Name", "text");
        // Value names match in any case, and GetValueNames returns the name as it was written.
        QVERIFY(registry.ValueExists("NAME"));
        QCOMPARE(registry.GetDataType("name"), quint32(REG_SZ));
        QCOMPARE(registry.GetDataSize("NAME"), 4);
        // GetDataSize returns -1 for a value that does not exist.
        QCOMPARE(registry.GetDataSize("missing"), -1);
        QCOMPARE(registry.GetValueNames(), QStringList{"Name"});
    }
};

TARNWICK_TEST_MAIN_CORE(TestSettingStorage)
#include "tst_settingstorage.moc"
