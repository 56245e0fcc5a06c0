/*
 * Exercises form settings end to end: the main window's declaration list, setting lookup, registry
 * key paths, restored window bounds, when saves fire, and the recent-file menu. The MainForm
 * fixture builds a named main window with the program's declarations and normally restores right
 * away, since saving does nothing before restore. Tests that need to configure first pass false
 * and call restore themselves. Tests that build a second form after saving reset the shared store
 * first, so the new form reads the file just written.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "settings/FormState.h"
#include "settings/MainFormSettings.h"
#include "settings/SettingExceptions.h"
#include "settings/TPFormSettings.h"

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>

namespace {
const QString mainKey = "Software\\Tarnwick\\frmMain";

// Removes the user hive file and resets the shared stores so each test starts without saved
// values.
void freshHive()
{
    QFile::remove(RegistryStore::userHivePath());
    RegistryStore::resetShared();
}

std::optional<RegistryValue> onDisk(const QString& key, const QString& name)
{
    return RegistryStore(RegistryStore::userHivePath(), true).value(key, name);
}

// Returns the raw hive file text, or an empty array if it cannot be opened, so tests can check
// exported key and value lines.
QByteArray hiveText()
{
    QFile file(RegistryStore::userHivePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A main window set up the way the program's is: named, with its settings declared,
// restored at the end of its set-up.
struct MainForm
{
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    TPFormSettings* settings = nullptr;

    // Sized 782x515 so the centring case has fixed numbers; the screen size is passed in so bounds
    // logic does not depend on the test machine.
    explicit MainForm(const QSize& screen = {1024, 768}, bool restoreNow = true)
    {
        window->setObjectName("frmMain");
        window->resize(782, 515);
        // The settings object is a child of the window, so destroying the window destroys the
        // settings too.
        settings = new TPFormSettings(window.get());
        settings->setSoftwareName("Tarnwick");
        settings->setScreenSize(screen);
        settings->declare(mainFormDeclarations());
        if (restoreNow) {
            settings->restore();
        }
    }
};
} // namespace

// Form settings: declarations, key path, form state, save triggers, MRU menu.
class TestFormSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { freshHive(); }

    // The constructor must throw for an owner that is not a top-level window, whether a child
    // widget or a plain QObject.
    void ownerMustBeAForm()
    {
        QWidget window;
        auto* child = new QWidget(&window);
        QObject plain;
        for (QObject* owner : {static_cast<QObject*>(child), &plain}) {
            try {
                new TPFormSettings(owner);
                QFAIL("accepted an owner that is not a form");
            } catch (const EPFormSettingsException& error) {
                QCOMPARE(QString(error.what()), "Parent must be a TCustomForm descendent");
            }
        }
        // A rejected construction must leave no settings child behind in the window.
        QVERIFY(window.findChildren<TPFormSettings*>().isEmpty());
    }

    void mainFormDeclarationList()
    {
        QStringList names;
        for (const TPSettingDeclaration& d : mainFormDeclarations()) {
            // None of the main form's declarations are encrypted or relayed; bound entries have no
            // name and are listed by their property.
            QVERIFY(d.RelAppSetting.isEmpty() && !d.Encrypted);
            names.append(d.Name.isEmpty() ? "bound " + d.BoundProperty : d.Name);
        }
        const QStringList expected = {"bound frmMain.Font.Charset",
                                      "bound frmMain.Font.Color",
                                      "bound frmMain.Font.Height",
                                      "bound frmMain.Font.Name",
                                      "bound frmMain.Font.Pitch",
                                      "bound frmMain.Font.Size",
                                      "bound frmMain.Font.Style",
                                      "NumChildren",
                                      "MaxPreviewSize",
                                      "ShowHiddenFiles",
                                      "PreviewOpen",
                                      "SelectedPath1",
                                      "SelectedPath2",
                                      "SelectedPath3",
                                      "SelectedPath4",
                                      "Top1",
                                      "Top2",
                                      "Top3",
                                      "Top4",
                                      "Left1",
                                      "Left2",
                                      "Left3",
                                      "Left4",
                                      "Height1",
                                      "Height2",
                                      "Height3",
                                      "Height4",
                                      "Width1",
                                      "Width2",
                                      "Width3",
                                      "Width4",
                                      "State1",
                                      "State2",
                                      "State3",
                                      "State4",
                                      "View1",
                                      "View2",
                                      "View3",
                                      "View4",
                                      "GridLines",
                                      "ExcludeFolders",
                                      "PreviewFontName",
                                      "PreviewFontSize",
                                      "PreviewFontBold",
                                      "PreviewFontItalic",
                                      "PreviewFontColor",
                                      "UserTool1",
                                      "UserTool2",
                                      "UserTool3",
                                      "UserTool4",
                                      "UserTool5",
                                      "UserTool6",
                                      "UserTool7",
                                      "UserTool8",
                                      "UserTool9"};
        // Seven font properties, four general values, seven groups of four numbered entries, two
        // list options, five preview font values and nine user tools: 55 in all.
        QCOMPARE(names, expected);
        QCOMPARE(previewFormDeclarations().size(), 7);
        QCOMPARE(previewFormDeclarations().last().BoundProperty, "frmPreview.Font.Style");
    }

    void lookupByName()
    {
        MainForm form;
        // Redeclaring an existing name does not add a setting, so only "Extra" raises the count
        // from 55 to 56.
        QCOMPARE(form.settings->SettingCount(), 55);
        form.settings->declare({{"NumChildren", {}, {}, false}, {"Extra", {}, {}, false}});
        QCOMPARE(form.settings->SettingCount(), 56);
        QCOMPARE(form.settings->SettingByName("NumChildren").Name, "NumChildren");
        // Lookup is case sensitive: FindSetting returns null on a miss, while SettingByName throws
        // with the quoted name.
        QCOMPARE(form.settings->FindSetting("numchildren"), nullptr);
        for (const QString name : {"numchildren", "Top5"}) {
            try {
                form.settings->SettingByName(name);
                QFAIL("found an undeclared name");
            } catch (const EPSettingsException& error) {
                QCOMPARE(QString::fromUtf8(error.what()), "No such setting: \"" + name + "\"");
            }
        }
        // A declared setting that was never assigned reads as an empty string.
        QCOMPARE(form.settings->SettingByName("UserTool5").AsString(), QString());
    }

    void keyPath()
    {
        MainForm form;
        // Without version or company, the path is Software, the software name and the window's
        // object name.
        QCOMPARE(form.settings->GetKeyPath(), mainKey);
        form.settings->setSoftwareVersion("1.12");
        QCOMPARE(form.settings->GetKeyPath(), "Software\\Tarnwick\\1.12\\frmMain");
        // The key-name handler can rewrite the form's segment, here by appending "2".
        connect(form.settings, &TPFormSettings::OnSetFormKeyName, this,
                [](QObject*, QString& name) { name += "2"; });
        QCOMPARE(form.settings->GetKeyPath(), "Software\\Tarnwick\\1.12\\frmMain2");
    }

    void companyNameFromMachineHive()
    {
        TestDir dir;
        const QString previous = RegistryStore::machineHivePath();
        // Points the machine hive at a file that sets the registered organization, then resets the
        // shared stores so the next form reads it.
        RegistryStore::setMachineHivePath(
            dir.createFile("machine.reg", "Windows Registry Editor Version 5.00\n\n"
                                          "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                                          "\"RegisteredOrganization\"=\"Acme Ltd\"\n"));
        RegistryStore::resetShared();
        MainForm form;
        // The form keeps the company name after the old hive path is restored, while a form built
        // afterwards has none, so the name is read when the form is built.
        RegistryStore::setMachineHivePath(previous);
        RegistryStore::resetShared();
        QCOMPARE(form.settings->CompanyName(), "Acme Ltd");
        // The company name sits between Software and the software name.
        QCOMPARE(form.settings->GetKeyPath(), "Software\\Acme Ltd\\Tarnwick\\frmMain");
        QCOMPARE(MainForm().settings->CompanyName(), QString());
    }

    void restoredBounds_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("current");
        QTest::addColumn<bool>("centered");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QString>("storedRes");
        QTest::addColumn<QRect>("expected");
        // -1 in every field marks bounds that were never stored.
        const QRect none(-1, -1, -1, -1);
        // Centring uses integer halves: (1024-782)/2 = 121 and (768-515)/2 = 126.
        QTest::newRow("first run centred") << QSize(1024, 768) << QRect(0, 0, 782, 515) << true
                                           << none << "" << QRect(121, 126, 782, 515);
        // A form hanging past the screen is pulled back until its far edges touch it: 1024-200 =
        // 824 and 768-100 = 668; negative corners go to zero.
        QTest::newRow("first run pushed inside")
            << QSize(1024, 768) << QRect(900, 700, 200, 100) << false << none << ""
            << QRect(824, 668, 200, 100);
        QTest::newRow("first run negative") << QSize(1024, 768) << QRect(-50, -10, 200, 100)
                                            << false << none << "" << QRect(0, 0, 200, 100);
        // When the stored resolution is larger than the current screen, the stored left of 1500 is
        // pulled in to 1024-400 = 624, while the top of 100 already fits.
        QTest::newRow("smaller screen")
            << QSize(1024, 768) << QRect(0, 0, 10, 10) << false << QRect(1500, 100, 400, 300)
            << "1600x1200" << QRect(624, 100, 400, 300);
        // On the same resolution, stored bounds are kept unless the corner lies within 20 pixels
        // of the far edges, where it is clamped to 1600-20 = 1580 and 1200-20 = 1180.
        QTest::newRow("same screen keeps")
            << QSize(1600, 1200) << QRect(0, 0, 10, 10) << false << QRect(1500, 100, 400, 300)
            << "1600x1200" << QRect(1500, 100, 400, 300);
        QTest::newRow("same screen 20 pixels")
            << QSize(1600, 1200) << QRect(0, 0, 10, 10) << false << QRect(1590, 1195, 400, 300)
            << "1600x1200" << QRect(1580, 1180, 400, 300);
        // A negative left is clamped to zero, but a left of exactly -1 means no stored value and
        // keeps the current left of 33.
        QTest::newRow("negative left")
            << QSize(1024, 768) << QRect(0, 0, 10, 10) << false << QRect(-30, 5, 400, 300)
            << "1024x768" << QRect(0, 5, 400, 300);
        QTest::newRow("left -1 not stored")
            << QSize(1024, 768) << QRect(33, 0, 10, 10) << false << QRect(-1, 5, 400, 300)
            << "1024x768" << QRect(33, 5, 400, 300);
        // A form wider than the screen is placed at left 0 rather than at a negative position.
        QTest::newRow("wider than screen")
            << QSize(1024, 768) << QRect(0, 0, 10, 10) << false << QRect(10, 10, 2000, 300)
            << "1600x1200" << QRect(0, 10, 2000, 300);
    }
    void restoredBounds()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, current);
        QFETCH(bool, centered);
        QFETCH(QRect, stored);
        QFETCH(QString, storedRes);
        QFETCH(QRect, expected);
        // StoredFormBounds takes left, top, width, height and the stored resolution text.
        const StoredFormBounds bounds{stored.x(), stored.y(), stored.width(), stored.height(),
                                      storedRes};
        QCOMPARE(RestoredFormBounds(bounds, screen, current, centered), expected);
    }

    void firstRunCentresTheMainForm()
    {
        // Restore is delayed so centring can be switched on first; the 782x515 form lands at (121,
        // 126) on a 1024x768 screen.
        MainForm form({1024, 768}, false);
        form.settings->setCentered(true);
        form.settings->restore();
        QCOMPARE(form.window->pos(), QPoint(121, 126));
        QCOMPARE(form.window->size(), QSize(782, 515));
    }

    void saveAndRestoreRoundTrip()
    {
        {
            MainForm form({1600, 1200});
            form.window->move(1500, 100);
            form.window->resize(400, 300);
            QFont font = form.window->font();
            font.setBold(true);
            font.setItalic(true);
            form.window->setFont(font);
            form.settings->SettingByName("MaxPreviewSize").setAsInteger(1000);
            form.settings->SettingByName("ShowHiddenFiles").setAsBoolean(true);
            // The backspace character checks that control characters in a text value survive the
            // round trip.
            form.settings->SettingByName("UserTool1").setAsString("Edit\bnano");
            form.settings->SaveSettings();
        }
        const QByteArray text = hiveText();
        // The exported hive has one bracketed header per key and typed value lines; the font goes
        // in a subkey named after the window.
        QVERIFY(text.contains("[Software\\Tarnwick\\frmMain]\n"));
        // 1000 is written as the hexadecimal dword 3e8.
        QVERIFY(text.contains("\"MaxPreviewSize\"=dword:000003e8\n"));
        QVERIFY(text.contains("[Software\\Tarnwick\\frmMain\\frmMain\\Font]\n"));
        QVERIFY(text.contains("\"Style\"=\"fsBold,fsItalic\"\n"));
        QCOMPARE(onDisk(mainKey, "Left"), RegistryValue::dword(1500));
        QCOMPARE(onDisk(mainKey, "Width"), RegistryValue::dword(400));
        QCOMPARE(onDisk(mainKey, "MainForm"),
                 RegistryValue::binary(QByteArray::fromHex("0400000001")));
        QCOMPARE(onDisk(mainKey, "State"), RegistryValue::dword(0));
        QCOMPARE(onDisk(mainKey, "ScreenRes"), RegistryValue::text("1600x1200"));
        QCOMPARE(onDisk(mainKey, "MRUList"),
                 RegistryValue::binary(QByteArray::fromHex("0700000000000000")));
        // NumChildren was declared but never set, so nothing is written for it.
        QVERIFY(!onDisk(mainKey, "NumChildren"));

        // Resetting makes the second form read the file written above rather than cached values.
        RegistryStore::resetShared();
        MainForm smaller({1024, 768});
        // Saved at 1600x1200 and restored on 1024x768, the left of 1500 becomes 1024-400 = 624,
        // and the size is kept.
        QCOMPARE(smaller.window->pos(), QPoint(624, 100));
        QCOMPARE(smaller.window->size(), QSize(400, 300));
        QVERIFY(smaller.window->font().bold());
        QVERIFY(smaller.window->font().italic());
        QCOMPARE(smaller.settings->SettingByName("MaxPreviewSize").AsInteger(), 1000);
        QCOMPARE(smaller.settings->SettingByName("ShowHiddenFiles").AsBoolean(), true);
        QCOMPARE(smaller.settings->SettingByName("UserTool1").AsString(), QString("Edit\bnano"));
    }

    void emptyFontStyleIsEmptyText()
    {
        {
            MainForm form;
            form.settings->SaveSettings();
        }
        // A font with no style flags is saved as empty text rather than being left out.
        QCOMPARE(onDisk(mainKey + "\\frmMain\\Font", "Style"), RegistryValue::text(""));
        // Unknown style names are ignored when reading, so "fsBold,unknown" restores bold only.
        RegistryStore::shared(RegistryRoot::CurrentUser)
            .setValue(mainKey + "\\frmMain\\Font", "Style", RegistryValue::text("fsBold,unknown"));
        MainForm form;
        QVERIFY(form.window->font().bold());
        QVERIFY(!form.window->font().italic());
    }

    void maximizedFormKeepsItsNormalBounds()
    {
        {
            MainForm form;
            form.window->setGeometry(50, 60, 500, 400);
            form.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));
            form.window->showMaximized();
            // Maximizing can complete after the call returns, so the check polls.
            QTRY_VERIFY(form.window->isMaximized());
            form.window->close();
        }
        // A maximized window saves State 2, but Width and Height keep the normal 500x400 geometry;
        // restoring maximizes again over that normal size.
        QCOMPARE(onDisk(mainKey, "State"), RegistryValue::dword(2));
        QCOMPARE(onDisk(mainKey, "Width"), RegistryValue::dword(500));
        QCOMPARE(onDisk(mainKey, "Height"), RegistryValue::dword(400));
        RegistryStore::resetShared();
        MainForm form;
        QVERIFY(form.window->windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(form.window->size(), QSize(500, 400));
    }

    // A save fires on the first close or hide after each show; repeating close or hide before
    // showing again saves nothing more.
    void savesOncePerCloseOrHideSinceShown()
    {
        MainForm form;
        QSignalSpy saves(form.settings, &TPSettings::OnPreSave);
        form.window->show();
        form.window->close();
        QCOMPARE(saves.count(), 1);
        form.window->hide();
        QCOMPARE(saves.count(), 1);
        form.window->show();
        form.window->hide();
        QCOMPARE(saves.count(), 2);
        form.window->show();
        form.window->close();
        form.window->close();
        QCOMPARE(saves.count(), 3);
        // Destroying a shown form saves too, without running its handlers.
        form.window->show();
        form.window->move(77, 88);
        form.window.reset();
        QCOMPARE(saves.count(), 3);
        // OnPreSave stays at 3, yet the moved position still reached the hive.
        QCOMPARE(onDisk(mainKey, "Left"), RegistryValue::dword(77));
    }

    void nothingIsSavedBeforeRestore()
    {
        // Without restore, closing saves nothing and no hive file appears.
        MainForm form({1024, 768}, false);
        QSignalSpy saves(form.settings, &TPSettings::OnPreSave);
        form.window->show();
        form.window->close();
        QCOMPARE(saves.count(), 0);
        QVERIFY(!QFile::exists(RegistryStore::userHivePath()));
    }

    void preSaveValuesAreWrittenInTheSameSave()
    {
        MainForm form;
        // A value set in the pre-save handler is part of that same save, as NumChildren reaches
        // disk as 3.
        connect(form.settings, &TPSettings::OnPreSave, this,
                [&form] { form.settings->SettingByName("NumChildren").setAsInteger(3); });
        form.window->show();
        form.window->close();
        QCOMPARE(onDisk(mainKey, "NumChildren"), RegistryValue::dword(3));
    }

    void destroyedFormSavesWithoutItsHandlers()
    {
        auto* window = new QMainWindow;
        window->setObjectName("frmMain");
        auto* settings = new TPFormSettings(window);
        settings->setSoftwareName("Tarnwick");
        settings->declare(mainFormDeclarations());
        settings->restore();
        int calls = 0;
        // Deleting the window, never shown, must still save while this handler is never called.
        connect(settings, &TPSettings::OnPreSave, window, [&calls] { ++calls; });
        delete window;
        QCOMPARE(calls, 0);
        QVERIFY(onDisk(mainKey, "ScreenRes"));
    }

    // Minimizing the shown form saves with State 1. A further state change while still minimized
    // does not save, and closing after returning to normal saves again with State 0.
    void minimizingTheMainFormSavesOnce()
    {
        MainForm form;
        QSignalSpy saves(form.settings, &TPSettings::OnPreSave);
        form.window->show();
        form.window->hide();
        form.window->show();
        form.window->setWindowState(Qt::WindowMinimized);
        // One save comes from the earlier hide and one from minimizing.
        QCOMPARE(saves.count(), 2);
        QCOMPARE(onDisk(mainKey, "State"), RegistryValue::dword(1));
        form.window->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
        QCOMPARE(saves.count(), 2);
        form.window->setWindowState(Qt::WindowNoState);
        form.window->close();
        QCOMPARE(saves.count(), 3);
        QCOMPARE(onDisk(mainKey, "State"), RegistryValue::dword(0));
    }

    void dialogsKeepOnlyTheirPosition()
    {
        QWidget dialog(nullptr, Qt::Dialog);
        dialog.setObjectName("frmOptions");
        TPFormSettings settings(&dialog);
        // A dialog keeps only its left and top and has no recent-file list.
        QCOMPARE(settings.FormSaveOpt(), pfsLeft | pfsTop);
        QCOMPARE(settings.MRULength(), 0);
        QWidget frameless(nullptr, Qt::FramelessWindowHint);
        // A frameless window saves no form state, and a titled window without minimize or maximize
        // buttons saves everything except its state.
        QCOMPARE(TPFormSettings(&frameless).FormSaveOpt(), 0);
        QWidget plain;
        plain.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        QCOMPARE(TPFormSettings(&plain).FormSaveOpt(), pfsAll & ~pfsState);
    }

    void mruMenu()
    {
        TestDir dir;
        QStringList paths;
        for (int n = 1; n <= 5; ++n) {
            paths.append(dir.createFile(QString("file%1.txt").arg(n)));
        }
        QMenu fileMenu;
        QMenu recent;
        fileMenu.addAction("Open");
        // The anchor opens a submenu, so the entries are added inside it after its "Clear" item,
        // behind a separator.
        QAction* anchor = fileMenu.addMenu(&recent);
        recent.addAction("Clear");
        {
            MainForm form;
            form.settings->setMRUMenuItem(anchor);
            form.settings->setMRUList(paths);
            form.settings->setMRULength(10);
            // The length is capped at 4, so only the first four of the five paths are listed.
            QCOMPARE(form.settings->MRULength(), 4);
            form.settings->setMRUMaxItemWidth(99);
            form.settings->setMRUMaxItemWidth(301);
            // The item width ends up capped at 200 pixels.
            QCOMPARE(form.settings->MRUMaxItemWidth(), 200);

            const QList<QAction*> actions = recent.actions();
            QCOMPARE(actions.size(), 1 + 1 + 4);
            QCOMPARE(actions[1]->data().toInt(), MRUSeparatorTag);
            QVERIFY(actions[1]->isSeparator());
            for (int n = 1; n <= 4; ++n) {
                QCOMPARE(actions[1 + n]->data().toInt(), MRUEntryTag);
                // Entries are numbered from 1 with an accelerator prefix, as in "&1 path".
                QCOMPARE(actions[1 + n]->text(), QString("&%1 %2").arg(n).arg(paths[n - 1]));
            }
            QSignalSpy clicks(form.settings, &TPFormSettings::OnMRUClick);
            // actions[3] is the second entry, so the click reports paths[1] with its 1-based
            // position 2.
            actions[3]->trigger();
            QCOMPARE(clicks.count(), 1);
            QCOMPARE(clicks[0][2].toString(), paths[1]);
            QCOMPARE(clicks[0][3].toInt(), 2);

            form.settings->setMRUDisplay(pmdFileOnly);
            // pmdFileOnly shows just the file name.
            QCOMPARE(MruEntries(&recent).first()->text(), QString("&1 file1.txt"));
            form.settings->setMRUDisplay(pmdAbbPath);
            form.settings->setMRUMaxItemWidth(100);
            // mid(3) drops the "&1 " prefix; the shortened path contains an ellipsis, keeps its
            // extension and fits within 100 pixels in the window font.
            const QString shortened = MruEntries(&recent).first()->text().mid(3);
            QVERIFY(shortened.contains(QChar(0x2026)));
            QVERIFY(shortened.endsWith(".txt"));
            QVERIFY(QFontMetrics(form.window->font()).horizontalAdvance(shortened) <= 100);
            form.settings->setMRUDisplay(pmdFullPath);
            form.settings->SaveSettings();
        }
        const std::optional<RegistryValue> stored = onDisk(mainKey, "MRUList");
        QVERIFY(stored);
        // The test checks the first four bytes and reads the comma-joined paths, as UTF-8, from
        // byte 8 onward; only four of the five paths were kept.
        QCOMPARE(stored->data.left(4), QByteArray::fromHex("07000000"));
        QCOMPARE(QString::fromUtf8(stored->data.mid(8)), paths.mid(0, 4).join(","));

        // Restored lists are checked against the disk, entries before the anchor this time.
        QFile::remove(paths[0]);
        RegistryStore::resetShared();
        QMenu menu;
        menu.addAction("Open");
        QAction* exit = menu.addAction("Exit");
        // Placement and anchor are set before restore, so the restored entries go before Exit in
        // the same menu.
        MainForm form({1024, 768}, false);
        form.settings->setMRUPlacement(pmpBefore);
        form.settings->setMRUMenuItem(exit);
        form.settings->restore();
        // The deleted first file is dropped on restore, leaving paths[1] to paths[3].
        QCOMPARE(form.settings->MRUList(), paths.mid(1, 3));
        const QList<QAction*> actions = menu.actions();
        // Open, separator, three entries, separator, Exit: seven actions, with entries numbered
        // from 1 again.
        QCOMPARE(actions.size(), 2 + 2 + 3);
        QCOMPARE(actions[0]->text(), "Open");
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->text(), "&1 " + paths[1]);
        QCOMPARE(actions[4]->text(), "&3 " + paths[3]);
        QVERIFY(actions[5]->isSeparator());
        QCOMPARE(actions[6], exit);

        // Adding a path that is already listed moves it to the front rather than duplicating it.
        form.settings->AddToMRU(paths[3]);
        QCOMPARE(form.settings->MRUList(), (QStringList{paths[3], paths[1], paths[2]}));
        form.settings->setMRUMenuItem(nullptr);
        // Clearing the anchor removes the entries and both separators, leaving the original two
        // actions.
        QCOMPARE(menu.actions().size(), 2);
    }
};

TARNWICK_TEST_MAIN(TestFormSettings)
#include "tst_formsettings.moc"
