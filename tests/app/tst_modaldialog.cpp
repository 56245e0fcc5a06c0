/*
 * Checks that a TfrmModalDialog makes its controls late: not when it is constructed, but at its
 * first showing or at an explicit ensureControls call, and only once. CountingDialog counts each
 * createControls run and records in showEvent whether the text box existed by then. Its
 * createControls also calls ensureControls from inside, to show that the nested request does not
 * make a second set. The tests cover a plain show followed by exec, making the controls before any
 * showing, and every dialog the main window owns directly.
 */
#include "ShownMainWindow.h"
#include "TestMain.h"
#include "app/MainForm.h"
#include "app/ModalDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A dialog that counts how often its controls are made and what its showing found.
class CountingDialog : public TfrmModalDialog
{
public:
    CountingDialog() : TfrmModalDialog(nullptr, "frmCounting", "Counting", {200, 100}) {}

    // Count of createControls runs; each test expects it to end at 1, however often the controls
    // are asked for.
    int made = 0;
    QLineEdit* txtName = nullptr;
    // Whether the text box existed when the dialog was shown.
    bool hadControlsWhenShown = false;

protected:
    void createControls() override
    {
        ++made;
        txtName = new QLineEdit(this);
        txtName->setObjectName("txtName");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(txtName);
        // Code run while the controls are made may ask for them again.
        ensureControls();
    }
    void showEvent(QShowEvent* event) override
    {
        TfrmModalDialog::showEvent(event);
        // The base call comes first, so the flag records whether the controls were in place by the
        // end of it.
        hadControlsWhenShown = txtName != nullptr;
    }
};
} // namespace

class TestModalDialog : public QObject
{
    Q_OBJECT

private slots:
    void controlsAreMadeAtTheFirstShowingOnly()
    {
        CountingDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Counting"));
        QCOMPARE(dialog.objectName(), QString("frmCounting"));
        QVERIFY(!dialog.hasControls());
        QVERIFY(!dialog.findChild<QLineEdit*>());

        dialog.show();
        QVERIFY(dialog.hasControls());
        QVERIFY(dialog.hadControlsWhenShown);
        dialog.txtName->setText("kept");
        dialog.hide();

        // A modal showing reuses the controls with what they hold.
        QString seen;
        // Posted with the dialog as context, this call runs inside exec's own loop. It reads the
        // kept text and accepts, so exec returns.
        QTimer::singleShot(0, &dialog, [&] {
            seen = dialog.txtName->text();
            dialog.accept();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(seen, QString("kept"));
        QCOMPARE(dialog.made, 1);
        QCOMPARE(dialog.findChildren<QLineEdit*>().size(), 1);
    }

    void controlsCanBeAskedForBeforeShowing()
    {
        CountingDialog dialog;
        dialog.ensureControls();
        QVERIFY(dialog.txtName);
        QVERIFY(!dialog.isVisible());
        dialog.txtName->setText("typed early");
        dialog.ensureControls();
        dialog.show();
        QCOMPARE(dialog.made, 1);
        QCOMPARE(dialog.txtName->text(), QString("typed early"));
    }

    void theProgramsDialogsWaitForTheirFirstShowing()
    {
        auto main = showMainWindow();
        const QList<TfrmModalDialog*> dialogs =
            main->findChildren<TfrmModalDialog*>(QString(), Qt::FindDirectChildrenOnly);
        // Only direct children are counted, so controls nested inside the dialogs do not add to
        // the twelve.
        QCOMPARE(dialogs.size(), 12);
        for (TfrmModalDialog* dialog : dialogs) {
            QVERIFY2(!dialog->hasControls(), qPrintable(dialog->objectName()));
            QVERIFY2(!dialog->findChild<QPushButton*>(), qPrintable(dialog->objectName()));
        }
        for (TfrmModalDialog* dialog : dialogs) {
            const QString caption = dialog->windowTitle();
            dialog->show();
            QVERIFY2(dialog->hasControls(), qPrintable(dialog->objectName()));
            const qsizetype controls = dialog->findChildren<QWidget*>().size();
            dialog->hide();
            dialog->show();
            // An unchanged widget count after a second showing means the controls were not made
            // again.
            QCOMPARE(dialog->findChildren<QWidget*>().size(), controls);
            dialog->hide();
            // The caption read before showing must still lead the title afterwards; anything may
            // follow it.
            QVERIFY2(dialog->windowTitle().startsWith(caption), qPrintable(caption));
        }
    }
};

TARNWICK_TEST_MAIN(TestModalDialog)
#include "tst_modaldialog.moc"
