/*
 * Runs ConnectServerDialog and DisconnectDialog against a live FTP server on this machine.
 * initTestCase starts a session bus and a pyftpdlib server on a free port, and reads the bus
 * address and the port from their output. The slots then connect, check the mounts list and
 * disconnect. Each message box is captured through setMsgBoxHandler and answered with Ok, so
 * nothing waits for a user. The whole case is skipped when gvfsd, python3 or pyftpdlib is missing.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/MsgBox.h"
#include "platform/NetworkDialogs.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>

// Mounts a real server: an FTP server of this test's own on a private session bus, with the
// desktop's virtual file system answering on it.
class TestConnectServer : public QObject
{
    Q_OBJECT
    QProcess m_bus;
    // Both processes run for the whole case and are stopped in cleanupTestCase, the server first.
    QProcess m_server;
    TestDir m_served;
    // The ftp URL built from the port the server reports; it is both what the dialog is given and
    // what mounts() is searched for.
    QString m_address;

    // Reads the process's output until a line matches; the first group of the match.
    static QString waitForLine(QProcess& process, const QRegularExpression& pattern)
    {
        // Output accumulates across reads because a line may arrive in pieces, and the pattern
        // runs over everything seen so far. The loop gives up with an empty string once the
        // process has ended or ten seconds pass with no new output.
        QByteArray seen;
        while (process.state() != QProcess::NotRunning && process.waitForReadyRead(10000)) {
            seen += process.readAll();
            const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(seen));
            if (match.hasMatch())
                return match.captured(1);
        }
        return {};
    }

    static void fill(ConnectServerDialog& dialog, const QString& address, const QString& user,
                     const QString& password)
    {
        // The fields are found by object name, so renaming them in the dialog breaks these
        // lookups.
        dialog.findChild<QLineEdit*>("txtAddress")->setText(address);
        dialog.findChild<QLineEdit*>("txtUser")->setText(user);
        dialog.findChild<QLineEdit*>("txtPassword")->setText(password);
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists("/usr/libexec/gvfsd") || !QFileInfo::exists("/usr/bin/python3") ||
            QProcess::execute("/usr/bin/python3", {"-c", "import pyftpdlib"}) != 0)
            QSKIP("gvfs or python3-pyftpdlib is not installed: run scripts/deps");
        // --print-address writes the bus address as the first line of output, which the pattern
        // captures up to its newline.
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        const QString bus = waitForLine(m_bus, QRegularExpression("^(\\S+)\\n"));
        QVERIFY2(!bus.isEmpty(), "the session bus did not start");
        // Before anything asks for the virtual file system, which binds to the bus once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
        m_served.createFile("greeting.txt", "hello");
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system choose a free port, which the server then prints in its starting
        // line. Merged channels let that line be read whichever stream it is written to. tarn and
        // secret are the account the slots log in with.
        m_server.start("/usr/bin/python3", {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0", "-d",
                                            m_served.path(), "-u", "tarn", "-P", "secret"});
        const QString port =
            waitForLine(m_server, QRegularExpression("starting FTP server on [^:]+:(\\d+)"));
        QVERIFY2(!port.isEmpty(), "the FTP server did not start");
        m_address = QStringLiteral("ftp://127.0.0.1:%1/").arg(port);
    }

    void cleanupTestCase()
    {
        for (QProcess* process : {&m_server, &m_bus}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    // Clears the handler so that one slot's capture does not carry into the next.
    void cleanup() { setMsgBoxHandler({}); }

    void wrongPasswordIsRefusedWithAMessage()
    {
        QStringList messages;
        setMsgBoxHandler([&](QMessageBox& box) {
            messages << box.text();
            return int(MsgBoxResult::Ok);
        });
        ConnectServerDialog dialog;
        fill(dialog, m_address, "tarn", "wrong");
        // A refused login must fail, show exactly one message that starts with the quoted address,
        // and leave no mount behind.
        QVERIFY(!dialog.connectToServer());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith("Could not connect to \"" + m_address + "\""),
                 qPrintable(messages.first()));
        QVERIFY(!DisconnectDialog().mounts().contains(m_address));
    }

    void connectMountsAndDisconnectUnmounts()
    {
        QStringList messages;
        setMsgBoxHandler([&](QMessageBox& box) {
            messages << box.text();
            return int(MsgBoxResult::Ok);
        });
        ConnectServerDialog dialog;
        fill(dialog, m_address, "tarn", "secret");
        QVERIFY2(dialog.connectToServer(), qPrintable(messages.join('\n')));
        // Connecting again to a mounted address succeeds as well.
        QVERIFY(dialog.connectToServer());
        DisconnectDialog disconnect;
        QVERIFY2(disconnect.mounts().contains(m_address),
                 qPrintable(disconnect.mounts().join(' ')));
        auto* list = disconnect.findChild<QListWidget*>("lstMounts");
        // The row is chosen by the address's index in mounts(), which relies on the list widget
        // showing mounts in that same order.
        list->setCurrentRow(int(disconnect.mounts().indexOf(m_address)));
        QVERIFY2(disconnect.disconnectSelected(), qPrintable(messages.join('\n')));
        QVERIFY(!disconnect.mounts().contains(m_address));
        // Neither connecting twice nor disconnecting may show a message.
        QVERIFY(messages.isEmpty());
    }
};

TARNWICK_TEST_MAIN(TestConnectServer)
#include "tst_connectserver.moc"
