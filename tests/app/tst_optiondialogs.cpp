/*
 * Drives the main window's option, file filter, go-to-folder and user tools dialogs the way a user
 * would, then checks what reaches the explorer windows and the stored settings. Each dialog runs
 * under exec from a menu action or handler, so its checks are posted beforehand with whenShown and
 * run inside the dialog's own event loop. whenOpened does the same one level deeper, for the font
 * and file dialogs that these dialogs open. actWhileShown waits for the dialog to show and rejects
 * it afterwards if it is still open. init clears the stored user settings, routes every message
 * box into m_messages and makes a fresh test folder.
 */
#include "ShownMainWindow.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "app/FileFilters.h"
#include "app/GoToFolder.h"
#include "app/MainForm.h"
#include "app/Options.h"
#include "app/UserToolText.h"
#include "app/UserTools.h"
#include "explorer/Child.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "settings/TPFormSettings.h"
#include "shell/ShellCombo.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

namespace {
// Sorted names of all rows in the list, folders included, so comparisons do not depend on the
// list's own order.
QStringList names(const TPTCustomShellList& list)
{
    QStringList result;
    for (int row = 0; row < list.Count(); ++row)
        result << list.ItemData(row)->FileName();
    result.sort();
    return result;
}

// Entry texts of the combo box in their stored order, duplicates included.
QStringList items(const QComboBox* combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

// Runs an action on a showing dialog. A check that failed leaves the dialog open; it is
// closed then, so that the test does not hang on it.
void actWhileShown(QDialog* dialog, const std::function<void()>& action)
{
    // The guard runs however the function returns, including the early return of a failed
    // QTRY_VERIFY. A dialog still open after the action is therefore rejected, which ends its exec
    // loop.
    const auto close = qScopeGuard([dialog] {
        if (dialog->isVisible())
            dialog->reject();
    });
    QTRY_VERIFY(dialog->isVisible());
    action();
}

// Runs an action on a modal dialog once it shows; the dialog's own event loop calls it.
void whenShown(QDialog* dialog, std::function<void()> action)
{
    // A zero timer fires on the next pass of an event loop; here that is the loop exec starts, so
    // the action finds the dialog showing. The action is copied into the lambda because the
    // caller's std::function is gone by then.
    QTimer::singleShot(0, dialog, [dialog, action] { actWhileShown(dialog, action); });
}

// An installed family other than the desktop's, with bold and italic faces, so that the
// font dialog can select it.
QString otherFamily()
{
    // The family must differ from the application font, so that a change is visible. It must also
    // offer Bold and Italic styles, so the bold and italic fonts the tests choose can resolve to
    // it. The first such family wins, and an empty string means none was found.
    for (const QString& family : QFontDatabase::families()) {
        const QStringList styles = QFontDatabase::styles(family);
        if (family != QApplication::font().family() && !QFontDatabase::isPrivateFamily(family) &&
            styles.contains(QStringLiteral("Bold")) && styles.contains(QStringLiteral("Italic")))
            return family;
    }
    return {};
}

QFont chosenFont(int points, bool bold, bool italic)
{
    QFont font(otherFamily(), points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Runs an action on the dialog of a type that the owner shows next; the owner makes it when
// first needed.
template <typename Dialog> void whenOpened(QWidget* owner, std::function<void(Dialog*)> action)
{
    // The lookup happens when the timer fires, inside the loop of the dialog the owner has just
    // opened, because the owner makes that dialog only when it is first needed. findChild returns
    // the first child of that type.
    QTimer::singleShot(0, owner, [owner, action] {
        auto* dialog = owner->findChild<Dialog*>();
        QVERIFY(dialog);
        actWhileShown(dialog, [&] { action(dialog); });
    });
}

// Lets the owner's font dialog confirm a font at its next showing.
void chooseFont(QWidget* owner, const QFont& font)
{
    // The font is captured by value, since the timer runs after chooseFont has returned.
    whenOpened<QFontDialog>(owner, [font](QFontDialog* dialog) {
        dialog->setCurrentFont(font);
        dialog->accept();
    });
}
} // namespace

class TestOptionDialogs : public QObject
{
    Q_OBJECT
    QStringList m_messages;
    // Fresh test folder for each test, made in init with four files and the folder Sub.
    std::unique_ptr<TestDir> m_dir;

    // Two explorer windows on the test folder.
    std::unique_ptr<TfrmMain> showTwoWindows()
    {
        // The action adds a second explorer window; both windows then list the test folder.
        auto main = showMainWindow();
        main->actNewWindow->trigger();
        for (TfrmChild* child : main->explorerWindows())
            child->Tree1->SetCurrentPath(m_dir->path());
        return main;
    }

private slots:
    // Every font test needs a second family; without one, the whole test case fails here at once.
    void initTestCase() { QVERIFY2(!otherFamily().isEmpty(), "a second font family is needed"); }

    void init()
    {
        // Removing the stored user settings and resetting the shared store lets each test start
        // from the defaults that optionsFirstShowing checks.
        QFile::remove(TestEnvironment::home() + "/.config/tarnwick/user.reg");
        RegistryStore::resetShared();
        m_messages.clear();
        // Every message box is recorded as its title and text and answered with Ok, so nothing
        // waits for a user.
        setMsgBoxHandler([this](QMessageBox& box) {
            m_messages.append(box.windowTitle() + ": " + box.text());
            return MsgBoxResult::Ok;
        });
        m_dir = std::make_unique<TestDir>();
        // a.txt and b.TXT both match *.txt in any letter case, ~a.txt is caught by the exclude
        // mask ~*, and c.doc matches neither.
        m_dir->createFiles({"a.txt", "~a.txt", "b.TXT", "c.doc"});
        m_dir->createDir("Sub");
    }

    void optionsFirstShowing()
    {
        auto main = showMainWindow();
        TfrmOptions* options = main->frmOptions;
        QCOMPARE(options->windowTitle(), QString("Options"));
        // Defaults on a first showing: both font labels name the desktop font, the preview label
        // is black, both check boxes are clear and the preview limit is 1000.
        whenShown(options, [&] {
            const QString desktop = TfrmOptions::FontCaption(QApplication::font());
            QCOMPARE(options->lblExpFont->text(), desktop);
            QCOMPARE(options->lblPrevFont->text(), desktop);
            QCOMPARE(options->lblPrevFont->palette().color(QPalette::WindowText),
                     QColor(Qt::black));
            QVERIFY(!options->chkGridLines->isChecked());
            QVERIFY(!options->chkExcludeFolders->isChecked());
            QCOMPARE(options->txtMaxPreview->value(), 1000);
            QCOMPARE(options->Label1->text(), QString("File & folder listings"));
            options->cmdCancel->click();
        });
        // The action's exec returns once Cancel closes the dialog, which is hidden from then on.
        main->findChild<QAction*>("Options1")->trigger();
        QVERIFY(!options->isVisible());
    }

    void fontCaption()
    {
        // A caption is the family name, a comma and the point size; a 9-point font gives the
        // family followed by ", 9 points".
        QCOMPARE(TfrmOptions::FontCaption(QFont("Nimbus Sans", 9)),
                 QString("Nimbus Sans, 9 points"));
    }

    void maxPreviewStaysInItsBounds_data()
    {
        // Each row stores a limit directly in the settings and expects the spin box to clamp it. 5
        // rises to the minimum of 100, 500000 falls to the maximum of 100000, and 2500 lies
        // between and stays.
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("below") << 5 << 100;
        QTest::newRow("inside") << 2500 << 2500;
        QTest::newRow("above") << 500000 << 100000;
    }
    void maxPreviewStaysInItsBounds()
    {
        QFETCH(int, typed);
        QFETCH(int, shown);
        auto main = showMainWindow();
        main->settings()->SettingByName("MaxPreviewSize").setAsInteger(typed);
        TfrmOptions* options = main->frmOptions;
        whenShown(options, [&] {
            QCOMPARE(options->txtMaxPreview->value(), shown);
            QCOMPARE(options->txtMaxPreview->singleStep(), 100);
            // Saving writes the clamped value back, so the stored setting matches what was shown
            // rather than what was stored before.
            options->cmdSave->click();
        });
        main->Options1Click();
        QCOMPARE(main->settings()->SettingByName("MaxPreviewSize").AsInteger(), shown);
    }

    void saveChangesEveryExplorerWindow()
    {
        auto main = showTwoWindows();
        // The listings fill without blocking, hence the retrying comparison; both windows start
        // with Sub and all four files.
        for (TfrmChild* child : main->explorerWindows())
            QTRY_COMPARE(names(*child->List1),
                         (QStringList{"Sub", "a.txt", "b.TXT", "c.doc", "~a.txt"}));
        TfrmOptions* options = main->frmOptions;
        whenShown(options, [&] {
            // Posted before the click, so that the font dialog's own loop, started by the click,
            // makes the choice.
            chooseFont(options, chosenFont(10, true, false));
            options->cmdChildFont->click();
            // The label takes the chosen family at once, before anything is saved.
            QCOMPARE(options->lblExpFont->text(), otherFamily() + ", 10 points");
            options->chkGridLines->setChecked(true);
            options->chkExcludeFolders->setChecked(true);
            options->txtMaxPreview->setValue(2000);
            options->cmdSave->click();
        });
        main->Options1Click();
        QCOMPARE(main->explorerWindows().size(), 2);
        for (TfrmChild* child : main->explorerWindows()) {
            for (QWidget* control :
                 {static_cast<QWidget*>(child->Tree1), static_cast<QWidget*>(child->List1),
                  static_cast<QWidget*>(child->Combo1)}) {
                // The listing font reaches the tree, the list and the path combo of every window,
                // at size 10 and bold.
                QCOMPARE(control->font().family(), otherFamily());
                QCOMPARE(control->font().pointSize(), 10);
                QVERIFY(control->font().bold());
            }
            QVERIFY(child->List1->GridLines());
            // Excluding folders drops Sub from each listing once it is refreshed.
            QTRY_COMPARE(names(*child->List1), (QStringList{"a.txt", "b.TXT", "c.doc", "~a.txt"}));
        }
        TPFormSettings* settings = main->settings();
        QVERIFY(settings->SettingByName("GridLines").AsBoolean());
        QVERIFY(settings->SettingByName("ExcludeFolders").AsBoolean());
        QCOMPARE(settings->SettingByName("MaxPreviewSize").AsInteger(), 2000);
        // The main window takes the listing font as well.
        QCOMPARE(main->font().family(), otherFamily());
        // The preview font is written as shown: the desktop font until one is chosen.
        QCOMPARE(settings->SettingByName("PreviewFontName").AsString(),
                 QApplication::font().family());
        // The untouched preview colour is saved too, as 0.
        QCOMPARE(settings->SettingByName("PreviewFontColor").AsInteger(), 0);

        // A window opened afterwards follows the options too.
        main->actNewWindow->trigger();
        // The newest window is the last in the list.
        TfrmChild* third = main->explorerWindows().last();
        QCOMPARE(third->Tree1->font().family(), otherFamily());
        QVERIFY(third->List1->GridLines());
    }

    void listingFontIsKeptForTheNextStart()
    {
        {
            // This inner scope destroys the first main window before the second one starts.
            auto main = showMainWindow();
            TfrmOptions* options = main->frmOptions;
            whenShown(options, [&] {
                chooseFont(options, chosenFont(10, true, false));
                options->cmdChildFont->click();
                options->cmdSave->click();
            });
            main->Options1Click();
        }
        // Resetting the shared store before the second start means that the font checked below has
        // to come from what the first start saved.
        RegistryStore::resetShared();
        auto main = showMainWindow();
        QCOMPARE(main->activeChild->Tree1->font().family(), otherFamily());
        QCOMPARE(main->activeChild->List1->font().pointSize(), 10);
        QVERIFY(main->activeChild->Combo1->font().bold());
    }

    void previewFontChangesOnlyTheSettings()
    {
        auto main = showMainWindow();
        // Kept to show that choosing a preview font leaves the listing font alone.
        const QFont listing = main->activeChild->Tree1->font();
        TfrmOptions* options = main->frmOptions;
        const QFont chosen = chosenFont(12, false, true);
        whenShown(options, [&] {
            chooseFont(options, chosen);
            options->cmdPrevFont->click();
            QCOMPARE(options->lblPrevFont->text(), otherFamily() + ", 12 points");
            options->cmdSave->click();
        });
        main->Options1Click();
        QCOMPARE(main->activeChild->Tree1->font(), listing);
        TPFormSettings* settings = main->settings();
        // The 12-point italic, not bold, font is stored in four separate settings.
        QCOMPARE(settings->SettingByName("PreviewFontName").AsString(), otherFamily());
        QCOMPARE(settings->SettingByName("PreviewFontSize").AsInteger(), 12);
        QVERIFY(settings->SettingByName("PreviewFontItalic").AsBoolean());
        QVERIFY(!settings->SettingByName("PreviewFontBold").AsBoolean());
        // The next showing reads the stored preview font.
        whenShown(options, [&] {
            QCOMPARE(options->lblPrevFont->text(), otherFamily() + ", 12 points");
            // The label is drawn in the stored font, so it is italic.
            QVERIFY(options->lblPrevFont->font().italic());
            options->cmdCancel->click();
        });
        main->Options1Click();
    }

    void cancelChangesNothing()
    {
        auto main = showTwoWindows();
        const QFont listing = main->activeChild->Tree1->font();
        TfrmOptions* options = main->frmOptions;
        whenShown(options, [&] {
            // Every change made in this showing, the chosen listing font included, is discarded by
            // Cancel.
            chooseFont(options, chosenFont(10, true, false));
            options->cmdChildFont->click();
            options->chkGridLines->setChecked(true);
            options->chkExcludeFolders->setChecked(true);
            options->txtMaxPreview->setValue(300);
            options->cmdCancel->click();
        });
        main->Options1Click();
        for (TfrmChild* child : main->explorerWindows()) {
            QCOMPARE(child->Tree1->font(), listing);
            QVERIFY(!child->List1->GridLines());
            QVERIFY(names(*child->List1).contains("Sub"));
        }
        TPFormSettings* settings = main->settings();
        QVERIFY(!settings->SettingByName("GridLines").AsBoolean());
        QVERIFY(!settings->SettingByName("ExcludeFolders").AsBoolean());
        // 1000 is the default the first showing displays, so the 300 typed was not stored.
        QCOMPARE(settings->SettingByName("MaxPreviewSize").AsInteger(), 1000);
        // With nothing saved, the preview font name is still empty, unlike after a save, which
        // writes the desktop family.
        QVERIFY(settings->SettingByName("PreviewFontName").AsString().isEmpty());
        // The label's font chosen in the cancelled showing is gone at the next one.
        whenShown(options, [&] {
            // The label goes back to the main window's font, not to the family chosen before
            // cancelling.
            QCOMPARE(options->lblExpFont->text(), TfrmOptions::FontCaption(main->font()));
            QVERIFY(!options->chkGridLines->isChecked());
            options->cmdCancel->click();
        });
        main->Options1Click();
    }

    void fileFilter()
    {
        auto main = showTwoWindows();
        TfrmFileFilters* filters = main->frmFileFilters;
        QCOMPARE(filters->windowTitle(), QString("Select File Filters"));
        // Makes the controls without showing the dialog, so the label can be read.
        filters->ensureControls();
        QCOMPARE(filters->Label2->text(),
                 QString("To enter mutliple file specs,separate with semicolons (example: "
                         "*.exe;*.dll)."));
        auto confirm = [&](const QString& include, const QString& exclude) {
            // Capturing by reference is enough: trigger does not return until the dialog is
            // closed, and include and exclude still exist until then.
            whenShown(filters, [&] {
                // The include box has the focus when the dialog shows.
                QCOMPARE(filters->focusWidget(), filters->cboFilter);
                filters->cboFilter->setEditText(include);
                filters->cboExclude->setEditText(exclude);
                filters->cmdOK->click();
            });
            main->actFileFilter->trigger();
        };
        confirm("*.txt", "~*");
        TfrmChild* active = main->activeChild;
        // Masks match files without regard to letter case; folders stay.
        QCOMPARE(names(*active->List1), (QStringList{"Sub", "a.txt", "b.TXT"}));
        // The active window's title gets the include masks in parentheses and the exclude masks
        // after "Excluded:".
        QVERIFY(active->windowTitle().endsWith("(*.txt) (Excluded: ~*)"));
        // Each confirmed text is recorded in its own combo's list.
        QCOMPARE(items(filters->cboFilter), QStringList{"*.txt"});
        QCOMPARE(items(filters->cboExclude), QStringList{"~*"});
        // Only the active window is filtered.
        TfrmChild* other = main->explorerWindows().first() == active
                               ? main->explorerWindows().last()
                               : main->explorerWindows().first();
        // The other window still shows Sub and all four files.
        QCOMPARE(names(*other->List1).size(), 5);

        // Confirming the same text again lists it again; the texts stay for the next showing.
        whenShown(filters, [&] {
            QCOMPARE(filters->cboFilter->currentText(), QString("*.txt"));
            QCOMPARE(filters->cboExclude->currentText(), QString("~*"));
            filters->cmdOK->click();
        });
        main->actFileFilter->trigger();
        // The same text is added a second time rather than merged with the first.
        QCOMPARE(items(filters->cboFilter), (QStringList{"*.txt", "*.txt"}));

        // Cancel changes nothing.
        whenShown(filters, [&] {
            filters->cboFilter->setEditText("*.doc");
            filters->cmdCancel->click();
        });
        main->actFileFilter->trigger();
        // The listing keeps the earlier filter.
        QCOMPARE(names(*active->List1), (QStringList{"Sub", "a.txt", "b.TXT"}));

        // Removing the filter restores the full listing and the plain title and empties both edit
        // texts, but keeps the recorded entries.
        main->actNoFilter->trigger();
        QCOMPARE(names(*active->List1).size(), 5);
        QCOMPARE(active->windowTitle(), m_dir->path());
        QVERIFY(filters->cboFilter->currentText().isEmpty());
        QVERIFY(filters->cboExclude->currentText().isEmpty());
        QCOMPARE(items(filters->cboFilter), (QStringList{"*.txt", "*.txt"}));
    }

    void fileFilterWithSeveralSpecs()
    {
        auto main = showTwoWindows();
        TfrmFileFilters* filters = main->frmFileFilters;
        whenShown(filters, [&] {
            // Semicolons separate masks. *.txt and *.doc admit a.txt, b.TXT and c.doc; then ~*, c*
            // and b* remove ~a.txt, c.doc and b.TXT, leaving a.txt beside the folder Sub.
            filters->cboFilter->setEditText("*.txt;*.doc");
            filters->cboExclude->setEditText("~*;c*;b*");
            filters->cmdOK->click();
        });
        main->actFileFilter->trigger();
        QCOMPARE(names(*main->List1), (QStringList{"Sub", "a.txt"}));
        // The include masks appear as typed, while the exclude masks are rejoined with a semicolon
        // and a space.
        QVERIFY(main->activeChild->windowTitle().endsWith("(*.txt;*.doc) (Excluded: ~*; c*; b*)"));
    }

    void goToFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<bool>("missing");
        // A folder typed in the wrong case still reaches the real one. A missing folder expects
        // the error message, and its empty reached value compares the tree with the test folder's
        // own path.
        QTest::newRow("as named") << "Sub"
                                  << "Sub" << false;
        QTest::newRow("in another letter case") << "sUB"
                                                << "Sub" << false;
        QTest::newRow("missing folder") << "nowhere"
                                        << "" << true;
    }
    void goToFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reached);
        QFETCH(bool, missing);
        auto main = showMainWindow();
        TPTShellTree* tree = main->Tree1;
        tree->SetCurrentPath(m_dir->path());
        TfrmGoToFolder* goTo = main->frmGoToFolder;
        goTo->ensureControls();
        // Text put in beforehand must be cleared by the showing.
        goTo->txtFolder->setText("left from before");
        whenShown(goTo, [&] {
            QVERIFY(goTo->txtFolder->text().isEmpty());
            QCOMPARE(goTo->focusWidget(), goTo->txtFolder);
            // The full path is typed key by key, and Return confirms the dialog without a button
            // click.
            QTest::keyClicks(goTo->txtFolder, m_dir->path(typed));
            QTest::keyClick(goTo->txtFolder, Qt::Key_Return);
        });
        main->findChild<QAction*>("GoToFolder1")->trigger();
        // Exec has returned in every row, also after the error message.
        QVERIFY(!goTo->isVisible());
        QCOMPARE(tree->SelectedPath(), m_dir->path(reached));
        QCOMPARE(m_messages,
                 missing ? QStringList{"Error: This folder does not exist"} : QStringList());
    }

    void resolvingLetterCase()
    {
        m_dir->createDir("Sub/Deeper");
        m_dir->createDir("twin");
        m_dir->createDir("TWIN");
        // Each part of the path is matched without regard to case, so SUB and deeper both resolve
        // to the folders' real names.
        QCOMPARE(resolveFolderCase(m_dir->path("SUB/deeper")), m_dir->path("Sub/Deeper"));
        // Two folders fit: the text is left as typed.
        QCOMPARE(resolveFolderCase(m_dir->path("Twin")), m_dir->path("Twin"));
        // A relative path is returned unchanged.
        QCOMPARE(resolveFolderCase("relative/path"), QString("relative/path"));
        // A path naming an existing file is returned as typed.
        QCOMPARE(resolveFolderCase(m_dir->path("a.txt")), m_dir->path("a.txt"));
    }

    void userToolsDialog()
    {
        auto main = showMainWindow();
        TPFormSettings* settings = main->settings();
        // Five tools fill UserTool1 to UserTool5; each joins a description with its command, such
        // as Three with /bin/three.
        const QStringList tools = {"One", "Two", "Three", "Four", "Five"};
        for (int i = 0; i < tools.size(); ++i)
            settings->SettingByName(QString("UserTool%1").arg(i + 1))
                .setAsString(UserToolText::join(tools[i], "/bin/" + tools[i].toLower()));
        TfrmUserTools* dialog = main->frmUserTools;
        dialog->ensureControls();
        QTableWidget* grid = dialog->Grid1;
        // The grid has nine rows, whatever number of tools is stored.
        QCOMPARE(grid->rowCount(), 9);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("Description"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Command"));
        whenShown(dialog, [&] {
            QCOMPARE(grid->item(2, 0)->text(), QString("Three"));
            QCOMPARE(grid->item(2, 1)->text(), QString("/bin/three"));
            grid->setCurrentCell(2, 0);
            // Deleting row 2 (Three) moves Four and Five up a row, keeps nine rows and leaves row
            // 4 without an item.
            dialog->cmdDelete->click();
            QCOMPARE(grid->rowCount(), 9);
            QCOMPARE(grid->item(2, 0)->text(), QString("Four"));
            QCOMPARE(grid->item(3, 0)->text(), QString("Five"));
            QVERIFY(!grid->item(4, 0));
            dialog->cmdOK->click();
        });
        main->findChild<QAction*>("ConfigureUserTools1")->trigger();
        QVERIFY(m_messages.isEmpty());
        QStringList menu;
        // Only the visible menu items are collected; after the delete, four remain, numbered &1 to
        // &4 in slot order.
        for (int n = 1; n <= 9; ++n)
            if (auto* item = main->findChild<QAction*>(QString("mnuUserTool%1").arg(n));
                item->isVisible())
                menu << item->text();
        QCOMPARE(menu, (QStringList{"&1 One", "&2 Two", "&3 Four", "&4 Five"}));
        // The freed fifth slot holds the one-character value the test compares against, not an
        // empty string.
        QCOMPARE(settings->SettingByName("UserTool5").AsString(), QString(QChar(8)));
        QCOMPARE(settings->SettingByName("UserTool4").AsString(),
                 UserToolText::join("Five", "/bin/five"));
    }

    void halfFilledUserToolIsRefused_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("command");
        QTest::newRow("no command") << "Editor"
                                    << "";
        QTest::newRow("no description") << ""
                                        << "/bin/ed";
    }
    void halfFilledUserToolIsRefused()
    {
        QFETCH(QString, description);
        QFETCH(QString, command);
        auto main = showMainWindow();
        TfrmUserTools* dialog = main->frmUserTools;
        whenShown(dialog, [&] {
            // Row 1 gets one filled cell and one empty cell, as the data row chooses.
            dialog->Grid1->setItem(1, 0, new QTableWidgetItem(description));
            dialog->Grid1->setItem(1, 1, new QTableWidgetItem(command));
            dialog->cmdOK->click();
            // A refused OK leaves the dialog open and reports the one error.
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_messages, QStringList{"Error: You have entered one or more tools with\n"
                                             "either the description or command blank"});
            // Emptying the row lets OK through.
            dialog->Grid1->item(1, 0)->setText({});
            dialog->Grid1->item(1, 1)->setText({});
            dialog->cmdOK->click();
            QVERIFY(!dialog->isVisible());
        });
        main->ConfigureUserTools1Click();
        // Only the refused first OK produced a message.
        QCOMPARE(m_messages.size(), 1);
        // The emptied row is saved in the form an empty slot takes after OK.
        QCOMPARE(main->settings()->SettingByName("UserTool2").AsString(), QString(QChar(8)));
    }

    void browseFillsTheCommandOfTheCurrentRow()
    {
        auto main = showMainWindow();
        TfrmUserTools* dialog = main->frmUserTools;
        const QString program = m_dir->path("a.txt");
        whenShown(dialog, [&] {
            // Row 4 is current, so the chosen file must land in its command column.
            dialog->Grid1->setCurrentCell(4, 0);
            // Posted before the click, so that the file dialog's own loop, started by the click,
            // selects the file.
            whenOpened<QFileDialog>(dialog, [&](QFileDialog* open) {
                open->selectFile(program);
                // Through QDialog, as the dialog's own Open button does.
                static_cast<QDialog*>(open)->accept();
            });
            dialog->cmdBrowse->click();
            QCOMPARE(dialog->Grid1->item(4, 1)->text(), program);
            // A cancelled choice leaves the cell alone.
            dialog->Grid1->setCurrentCell(5, 1);
            // A rejected file dialog gives no file name, so row 5's command cell stays without an
            // item.
            whenOpened<QFileDialog>(dialog, [](QFileDialog* open) { open->reject(); });
            dialog->cmdBrowse->click();
            QVERIFY(!dialog->Grid1->item(5, 1));
            dialog->cmdCancel->click();
        });
        main->ConfigureUserTools1Click();
    }

    void cancelledUserToolsAreNotSaved()
    {
        auto main = showMainWindow();
        TfrmUserTools* dialog = main->frmUserTools;
        whenShown(dialog, [&] {
            // Row 0 is filled completely, so only Cancel keeps it from being saved.
            dialog->Grid1->setItem(0, 0, new QTableWidgetItem("Editor"));
            dialog->Grid1->setItem(0, 1, new QTableWidgetItem("/bin/ed"));
            dialog->cmdCancel->click();
        });
        main->ConfigureUserTools1Click();
        QVERIFY(main->settings()->SettingByName("UserTool1").AsString().isEmpty());
        // The first menu item stays hidden, since no tool was stored.
        QVERIFY(!main->findChild<QAction*>("mnuUserTool1")->isVisible());
    }
};

TARNWICK_TEST_MAIN(TestOptionDialogs)
#include "tst_optiondialogs.moc"
