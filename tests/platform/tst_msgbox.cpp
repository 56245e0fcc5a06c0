/*
 * Tests MsgBox: how the flags choose icon and buttons, which window title it shows, which number
 * it returns for each button, and that with no handler the real box runs modally. Box construction
 * is checked through createMessageBox without showing anything. The other tests answer through
 * setMsgBoxHandler, and cleanup clears the handler after every test function.
 */
#include "TestMain.h"
#include "platform/MsgBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

class TestMsgBox : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so a handler from one test never answers another test's
    // boxes.
    void cleanup() { setMsgBoxHandler({}); }

    void title_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        // An empty title is replaced by the product's name; any other title is shown as given.
        QTest::newRow("empty gives product name") << ""
                                                  << "Tarnwick";
        QTest::newRow("error") << "Error"
                               << "Error";
        QTest::newRow("confirm") << "Confirm"
                                 << "Confirm";
    }
    void title()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QString seen;
        setMsgBoxHandler([&](QMessageBox& box) {
            seen = box.windowTitle();
            return MsgBoxResult::Ok;
        });
        // Flags 48 (warning, OK, per flags_data) give a box with a single button that the handler
        // can close.
        MsgBox("text", given, 48);
        QCOMPARE(seen, shown);
    }

    void flags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QList<int>>("buttons");
        // Each row gives the flags, the expected icon, and the set of standard buttons.
        QTest::newRow("48 warning OK")
            << 48 << int(QMessageBox::Warning) << QList<int>{QMessageBox::Ok};
        QTest::newRow("64 information OK")
            << 64 << int(QMessageBox::Information) << QList<int>{QMessageBox::Ok};
        QTest::newRow("52 warning yes no")
            << 52 << int(QMessageBox::Warning) << QList<int>{QMessageBox::Yes, QMessageBox::No};
        QTest::newRow("1 OK cancel")
            << 1 << int(QMessageBox::NoIcon) << QList<int>{QMessageBox::Ok, QMessageBox::Cancel};
        QTest::newRow("3 yes no cancel")
            << 3 << int(QMessageBox::NoIcon)
            << QList<int>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        QTest::newRow("16 stop") << 16 << int(QMessageBox::Critical) << QList<int>{QMessageBox::Ok};
    }
    void flags()
    {
        QFETCH(int, flags);
        QFETCH(int, icon);
        QFETCH(QList<int>, buttons);
        std::unique_ptr<QMessageBox> box(createMessageBox("a\nb", "", flags));
        QCOMPARE(int(box->icon()), icon);
        QList<int> shown;
        for (QAbstractButton* button : box->buttons())
            shown.append(int(box->standardButton(button)));
        // Both lists are sorted, so only which buttons exist is compared, not their layout order.
        std::sort(shown.begin(), shown.end());
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(shown, buttons);
        QCOMPARE(box->text(), QString("a\nb"));
    }

    void resultCodes_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        // The returned numbers are fixed per button: Yes 6, No 7, Ok 1, Cancel 2.
        QTest::newRow("yes is 6") << 52 << int(QMessageBox::Yes) << 6;
        QTest::newRow("no is 7") << 52 << int(QMessageBox::No) << 7;
        QTest::newRow("ok is 1") << 1 << int(QMessageBox::Ok) << 1;
        QTest::newRow("cancel is 2") << 1 << int(QMessageBox::Cancel) << 2;
    }
    void resultCodes()
    {
        QFETCH(int, flags);
        QFETCH(int, button);
        QFETCH(int, result);
        setMsgBoxHandler([&](QMessageBox& box) {
            QAbstractButton* pressed = box.button(QMessageBox::StandardButton(button));
            // The box lacks the requested button; -1 can match none of the expected results, so
            // the test fails visibly.
            if (!pressed)
                return -1;
            pressed->click();
            return msgBoxResultOf(box);
        });
        QCOMPARE(MsgBox("Sure?", "Confirm", flags), result);
    }

    void shownBoxClosesWithItsDefault()
    {
        // Without a handler the real box runs modally; pressing Enter takes the default (Yes).
        QTimer::singleShot(0, [] {
            // The zero-delay timer fires once MsgBox's modal loop is running, so the active modal
            // widget is the box.
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Flags 52 give Yes and No, and Enter must pick Yes.
        QCOMPARE(MsgBox("Delete?", "Confirm", 52), MsgBoxResult::Yes);
    }
};

TARNWICK_TEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
