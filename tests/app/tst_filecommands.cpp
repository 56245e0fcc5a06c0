/*
 * Checks which target the main window's file commands act on: the tree's folder while the tree has
 * focus, the list's selection while the list has focus, and the folder when nothing is selected.
 * init installs a fresh RecordingVerbs as the file verb handler, so CreateShortcut calls are
 * recorded instead of carried out. cleanup closes leftover Properties dialogs and removes both
 * handlers. Each test opens a main window on a temporary folder through showMainAt and fires
 * commands by object name through trigger.
 */
#include "ShownMainWindow.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "app/MainForm.h"
#include "app/TarnwickApplication.h"
#include "explorer/Child.h"
#include "platform/FileVerbHandler.h"
#include "platform/MsgBox.h"
#include "platform/PropertiesDialog.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace {
// Verb handler whose overrides here do nothing, except LinkItems, which records its arguments in
// calls.
class RecordingVerbs : public FileVerbHandler
{
public:
    QStringList calls;
    void CopyToClipboard(const QList<QByteArray>&, bool) override {}
    bool ClipboardHasFiles() override { return false; }
    void PasteFromClipboard(const QByteArray&, QWidget*) override {}
    void TrashItems(const QList<QByteArray>&, bool, QWidget*) override {}
    void LinkItems(const QList<QByteArray>& paths, QWidget*) override
    {
        // Paths are joined with '|' in the order given, so /t/one.txt and /t/two.txt give "link
        // /t/one.txt|/t/two.txt".
        calls << "link " + QFile::decodeName(paths.join('|'));
    }
    void CopyItems(const QList<QByteArray>&, const QByteArray&, QWidget*) override {}
};

// The Properties dialogs open at the moment, by the name they show.
QStringList shownProperties()
{
    QStringList names;
    // A closed dialog can still be a top-level widget, so only visible ones are listed.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<PropertiesDialog*>(window); dialog && dialog->isVisible())
            names << dialog->findChild<QLineEdit*>("txtName")->text();
    return names;
}

void closeProperties()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<PropertiesDialog*>(window))
            window->close();
}
} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT
    std::shared_ptr<RecordingVerbs> m_verbs;

    std::unique_ptr<TfrmMain> showMainAt(const QString& path)
    {
        auto main = showMainWindow();
        main->Tree1->SetCurrentPath(path);
        return main;
    }

    // A failed QVERIFY returns only from this helper, and the calling test goes on after the
    // failure is recorded. The isEnabled check makes a disabled command fail here rather than
    // silently doing nothing.
    void trigger(TfrmMain& main, const char* name)
    {
        QAction* action = main.findChild<QAction*>(QLatin1String(name));
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
    }

private slots:
    void init()
    {
        // Removing the settings hive makes each test start from default settings, and a new
        // recorder keeps calls from earlier tests out.
        QFile::remove(TestEnvironment::home() + "/.config/tarnwick/user.reg");
        m_verbs = std::make_shared<RecordingVerbs>();
        SetFileVerbHandler(m_verbs);
    }

    void cleanup()
    {
        // Closes dialogs left open by a failed test, so shownProperties in the next test sees none
        // of them.
        closeProperties();
        SetFileVerbHandler(nullptr);
        setMsgBoxHandler({});
    }

    void focusRuleAndSelectionRule()
    {
        TestDir dir;
        dir.createFiles({"one.txt", "two.txt"});
        auto main = showMainAt(dir.path());
        // Both files must be listed before SelectAll, or the later checks would run against an
        // empty selection.
        QCOMPARE(main->List1->Count(), 2);
        main->List1->SelectAll();
        main->Tree1->setFocus();
        // Focus rule: the tree has the focus, so the folder's properties show.
        trigger(*main, "Properties1");
        // fileName of the folder path is its last component, the name the dialog shows for the
        // folder.
        QCOMPARE(shownProperties(), QStringList{QFileInfo(dir.path()).fileName()});
        closeProperties();
        trigger(*main, "CreateShortcut1");
        QCOMPARE(m_verbs->calls, QStringList{"link " + dir.path()});
        // Selection rule: files are selected, so Rename edits the first of them.
        trigger(*main, "Rename1");
        QVERIFY(main->List1->IsEditing());
        QVERIFY(!main->Tree1->IsEditing());
        // With the list focused the verbs go to the selection.
        main->List1->CurrentView()->setFocus();
        // Cleared so the comparison sees only the call made while the list has focus.
        m_verbs->calls.clear();
        trigger(*main, "CreateShortcut1");
        QCOMPARE(m_verbs->calls,
                 QStringList{"link " + dir.path("one.txt") + '|' + dir.path("two.txt")});
        trigger(*main, "Properties1");
        QCOMPARE(shownProperties(), QStringList{"2 items"});
    }

    void renameWithoutSelectionEditsTheFolder()
    {
        TestDir dir;
        dir.createDir("folder");
        auto main = showMainAt(dir.path("folder"));
        trigger(*main, "Rename1");
        QVERIFY(main->Tree1->IsEditing());
    }

    void newFolderStartsRenaming()
    {
        TestDir dir;
        auto main = showMainAt(dir.path());
        trigger(*main, "Folder1");
        // Folder1 creates "New Folder" on disk and leaves its tree node in edit mode.
        QVERIFY(QFileInfo(dir.path("New Folder")).isDir());
        QVERIFY(main->Tree1->IsEditing());
    }

    void commandsWithoutCounterpartSaySo_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("format") << "FormatDiskette1"
                                << "Formatting diskettes";
        QTest::newRow("copy") << "CopyDiskette1"
                              << "Copying diskettes";
    }

    void commandsWithoutCounterpartSaySo()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QString message;
        // Records the box's text and answers Ok, so no modal box waits for input.
        setMsgBoxHandler([&](QMessageBox& box) {
            message = box.text();
            return MsgBoxResult::Ok;
        });
        TestDir dir;
        auto main = showMainAt(dir.path());
        trigger(*main, command.toLatin1().constData());
        // Only the start of the text is compared, and the full message is printed when the check
        // fails.
        QVERIFY2(message.startsWith(text), qPrintable(message));
    }
};

int main(int argc, char** argv)
{
    // The environment is isolated before the application object is built.
    TestEnvironment::isolate();
    TarnwickApplication app(argc, argv);
    TestFileCommands test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filecommands.moc"
