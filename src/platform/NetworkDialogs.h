#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;

// Connects to a server by mounting its address (smb://, sftp://, ftp://, dav://, davs://)
// through the desktop's virtual file system, answering its password question with the
// credentials typed here.
class ConnectServerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConnectServerDialog(QWidget* parent = nullptr);

    // Mounts the address, waiting for the answer; false, after a message, when the address
    // is not a supported one or the mount failed. An address already mounted succeeds.
    bool connectToServer();

    // The schemes accepted.
    static bool isSupportedAddress(const QString& address);

private:
    QLineEdit* txtAddress;
    QLineEdit* txtUser;
    QLineEdit* txtPassword;
    QLineEdit* txtDomain;
};

// Lists the network mounts and unmounts the chosen one.
class DisconnectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DisconnectDialog(QWidget* parent = nullptr);

    // The mounts' addresses as listed.
    QStringList mounts() const;
    // Unmounts the selected mount, waiting for the answer; false, after a message, when it
    // failed, and false silently when nothing is selected.
    bool disconnectSelected();

private:
    void fill();

    QListWidget* lstMounts;
};
