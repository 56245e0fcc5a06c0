/*
 * Checks the network dialogs: a data table decides which addresses
 * ConnectServerDialog::isSupportedAddress accepts, then two tests drive a dialog directly. Each of
 * those two installs a message box handler that captures or counts boxes and answers Ok, calls the
 * dialog's action, and clears the handler with an empty one before checking what was shown.
 */
#include "TestMain.h"
#include "platform/MsgBox.h"
#include "platform/NetworkDialogs.h"

#include <QLineEdit>
#include <QMessageBox>

class TestNetworkDialogs : public QObject
{
    Q_OBJECT
private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("supported");
        QTest::newRow("smb") << "smb://server/share" << true;
        QTest::newRow("sftp with user") << "sftp://me@host/home" << true;
        QTest::newRow("ftp") << "ftp://files.example.org/" << true;
        QTest::newRow("dav") << "dav://host/dav" << true;
        // Blanks around an otherwise supported address must not make it refused.
        QTest::newRow("davs with blanks around") << "  davs://host/x  " << true;
        QTest::newRow("local file") << "file:///etc" << false;
        QTest::newRow("plain path") << "/mnt/share" << false;
        // A supported scheme with an empty host part is still refused.
        QTest::newRow("no host") << "smb:///share" << false;
        QTest::newRow("web") << "http://host/" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, supported);
        QCOMPARE(ConnectServerDialog::isSupportedAddress(address), supported);
    }

    void anUnsupportedAddressIsRefusedWithAMessage()
    {
        QString message;
        setMsgBoxHandler([&](QMessageBox& box) {
            message = box.text();
            return MsgBoxResult::Ok;
        });
        ConnectServerDialog dialog;
        dialog.findChild<QLineEdit*>("txtAddress")->setText("file:///etc");
        QVERIFY(!dialog.connectToServer());
        // Cleared before the check below, so a failing check cannot leave installed a handler
        // holding a reference to the local message.
        setMsgBoxHandler({});
        QVERIFY(message.contains("file:///etc"));
    }

    void disconnectNeedsAChoice()
    {
        DisconnectDialog dialog;
        // Nothing chosen: nothing is unmounted and nothing is said.
        int messages = 0;
        setMsgBoxHandler([&](QMessageBox&) {
            ++messages;
            return MsgBoxResult::Ok;
        });
        QVERIFY(!dialog.disconnectSelected());
        setMsgBoxHandler({});
        QCOMPARE(messages, 0);
    }
};

TARNWICK_TEST_MAIN(TestNetworkDialogs)
#include "tst_networkdialogs.moc"
