/*
 * Covers application-wide settings, how form settings relay to them, and the hooks that let
 * handlers stop or take over saving. Each test starts from a removed user hive file and reset
 * shared stores, so values come only from what the test writes. Results are read back through a
 * separate store opened on the hive file, which checks what reached disk rather than what a shared
 * store holds in memory.
 */
#include "TestMain.h"
#include "settings/TPFormSettings.h"

#include <QFile>
#include <QLineEdit>

namespace {
// Removes the user hive file and resets the shared stores so no earlier test's values carry over.
void freshHive()
{
    QFile::remove(RegistryStore::userHivePath());
    RegistryStore::resetShared();
}

std::optional<RegistryValue> onDisk(const QString& key, const QString& name)
{
    // Opens a fresh store on the hive file and reads one value, giving an empty optional when the
    // key or name is absent.
    return RegistryStore(RegistryStore::userHivePath(), true).value(key, name);
}
} // namespace

// Application settings, relayed form settings and the save and restore hooks.
class TestAppSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { freshHive(); }

    // The value is written when the TPAppSettings object goes out of scope at the closing brace,
    // under the AppSettings key of the software name.
    void savesUnderAppSettingsWhenDestroyed()
    {
        {
            TPAppSettings app;
            app.setSoftwareName("Tarnwick");
            app.declare({{"Shared", {}, {}, false}});
            QCOMPARE(app.GetKeyPath(), "Software\\Tarnwick\\AppSettings");
            app.restore();
            app.SettingByName("Shared").setAsString("from app");
        }
        QCOMPARE(onDisk("Software\\Tarnwick\\AppSettings", "Shared"),
                 RegistryValue::text("from app"));
    }

    void relayedSettingsMirrorTheApplication()
    {
        // Seeds the stored application value through the shared store before any settings object
        // exists, so the application's restore has something to read.
        RegistryStore& store = RegistryStore::shared(RegistryRoot::CurrentUser);
        store.createKey("Software\\Tarnwick\\AppSettings");
        store.setValue("Software\\Tarnwick\\AppSettings", "Shared", RegistryValue::text("stored"));

        QWidget window;
        window.setObjectName("frmTest");
        auto* edit = new QLineEdit(&window);
        edit->setObjectName("txtShared");
        auto* form = new TPFormSettings(&window);
        // The unnamed entry binds the edit's text and relays it to the application's Shared
        // setting; "Own" is an ordinary form setting.
        form->declare({{{}, "txtShared.text", "Shared", false}, {"Own", {}, {}, false}});
        TPAppSettings app;
        app.declare({{"Shared", {}, {}, false}});
        app.setSoftwareName("Tarnwick");
        form->setAppSettingsCtrl(&app);
        QCOMPARE(form->SoftwareName(), "Tarnwick");
        // The edit stays empty until the application restores, so the relayed value reaches the
        // form only through the application object.
        QCOMPARE(edit->text(), QString());
        app.restore();
        QCOMPARE(edit->text(), QString("stored"));

        app.setSoftwareVersion("2");
        // The form takes its software name and version from the linked application, so a version
        // set later still shows up in its key path.
        QCOMPARE(form->GetKeyPath(), "Software\\Tarnwick\\2\\frmTest");

        // The form's own save skips the relayed setting.
        form->restore();
        form->SettingByName("Own").setAsInteger(5);
        form->SaveSettings();
        QCOMPARE(onDisk("Software\\Tarnwick\\2\\frmTest", "Own"), RegistryValue::dword(5));
        // Besides skipping the value, the form's save creates no subkey for the relayed control.
        QVERIFY(!RegistryStore(RegistryStore::userHivePath(), true)
                     .hasKey("Software\\Tarnwick\\2\\frmTest\\txtShared"));
    }

    void autoSaveCanBeStopped()
    {
        QWidget window;
        window.setObjectName("frmTest");
        TPFormSettings settings(&window);
        settings.declare({{"Value", {}, {}, false}});
        // Setting carryOn to false cancels the automatic write, so no hive file is created.
        connect(&settings, &TPSettings::OnAutoSave, this,
                [](QObject*, bool& carryOn) { carryOn = false; });
        settings.restore();
        settings.SettingByName("Value").setAsInteger(1);
        settings.SaveSettings();
        QVERIFY(!QFile::exists(RegistryStore::userHivePath()));
    }

    void userSaveAndRestore()
    {
        QStringList saved;
        QWidget window;
        window.setObjectName("frmTest");
        window.setGeometry(10, 20, 300, 200);
        TPFormSettings settings(&window);
        settings.setScreenSize({1024, 768});
        // With pslUser, saving and restoring go through the OnUserSave and OnUserRestore handlers
        // instead of the hive, which is never created.
        settings.setSaveLocation(pslUser);
        settings.declare({{"Value", {}, {}, false}});
        connect(&settings, &TPSettings::OnUserSave, this,
                [&saved](QObject*, TPSetting& s) { saved.append(s.Name + "=" + s.AsString()); });
        // Overriding Left during restore moves the window to x = 111, so form-state entries pass
        // through the handler too.
        connect(&settings, &TPSettings::OnUserRestore, this, [](QObject*, TPSetting& s) {
            if (s.Name == "Left") {
                s.setAsInteger(111);
            }
        });
        settings.restore();
        QCOMPARE(window.pos().x(), 111);
        settings.SettingByName("Value").setAsInteger(7);
        settings.SaveSettings();
        // Declared settings come first, then the form-state entries; Top, Width and Height reflect
        // the window geometry, and MRUList is empty.
        QCOMPARE(saved,
                 (QStringList{"Value=7", "Left=111", "Top=20", "Width=300", "Height=200",
                              "MainForm=False", "State=0", "ScreenRes=1024x768", "MRUList="}));
        QVERIFY(!QFile::exists(RegistryStore::userHivePath()));
    }
};

TARNWICK_TEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
