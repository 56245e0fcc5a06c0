/*
 * Maps and unmaps network shares through GIO from two Qt dialogs. ConnectServerDialog checks the
 * typed address against the known network schemes, starts an asynchronous mount and blocks in a
 * PendingCall's local event loop until the mounted callback reports; the ask-password handler
 * answers with the typed credentials once. DisconnectDialog lists the mounts that isNetworkMount
 * accepts and keeps each mount's root URI on its list item. It later finds the mount again from
 * that URI, unmounts it in the same waiting way and refreshes the list.
 */
#include "GioHandles.h"

#include "NetworkDialogs.h"

#include "MsgBox.h"
#include "Volumes.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Schemes accepted both for typed addresses and for recognising virtual file system mounts as
// network ones; the comparison is exact and case-sensitive.
const char* const networkSchemes[] = {"smb", "sftp", "ftp", "ftps", "dav", "davs", "nfs", "afp"};

bool isNetworkScheme(const QString& scheme)
{
    for (const char* known : networkSchemes)
        if (scheme == QLatin1String(known))
            return true;
    return false;
}

// Waits in a local event loop for one asynchronous GIO call to report.
struct PendingCall
{
    // The caller runs this loop with exec; finish quits it, so the caller resumes only after the
    // callback has stored the outcome.
    QEventLoop loop;
    bool succeeded = false;
    QString error;
    // Counts the ask-password signals for this call, so that askPassword answers only the first.
    int passwordQuestions = 0;
    QString user;
    QString password;
    QString domain;

    // Takes ownership of the error, which may be null, and frees it on return after its message
    // has been copied.
    void finish(bool ok, GError* failure)
    {
        GErrorPtr owned(failure);
        succeeded = ok;
        if (failure)
            error = fromGChar(failure->message);
        loop.quit();
    }
};

// Handler for the mount operation's ask-password signal; the suggested user and domain, the
// message and the flags are ignored, and the credentials typed in the dialog are sent as they are.
void askPassword(GMountOperation* operation, gchar*, gchar*, gchar*, GAskPasswordFlags,
                 gpointer data)
{
    auto* call = static_cast<PendingCall*>(data);
    // A second question means the credentials were refused: asking again would loop.
    if (++call->passwordQuestions > 1) {
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
        return;
    }
    g_mount_operation_set_username(operation, call->user.toUtf8().constData());
    g_mount_operation_set_password(operation, call->password.toUtf8().constData());
    g_mount_operation_set_domain(operation, call->domain.toUtf8().constData());
    // An empty user name asks for an anonymous login instead.
    g_mount_operation_set_anonymous(operation, call->user.isEmpty());
    g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
}

// Completion callback of g_file_mount_enclosing_volume; a location that is already mounted counts
// as connected, and its error is cleared so that finish gets null.
void mounted(GObject* source, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    bool ok = g_file_mount_enclosing_volume_finish(G_FILE(source), result, &error);
    if (!ok && error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED)) {
        g_clear_error(&error);
        ok = true;
    }
    static_cast<PendingCall*>(data)->finish(ok, error);
}

void unmounted(GObject* source, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    const bool ok = g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &error);
    static_cast<PendingCall*>(data)->finish(ok, error);
}

// The URI of the mount's root folder, which is the value stored on each list item and later passed
// back to g_file_new_for_uri to find the mount again.
QString uriOfMount(GMount* mount)
{
    GObjectPtr<GFile> root(g_mount_get_root(mount));
    GCharPtr uri(g_file_get_uri(root.get()));
    return fromGChar(uri.get());
}

// Network mounts: the virtual file system's remote ones, and remote file systems mounted by
// the kernel.
bool isNetworkMount(GMount* mount)
{
    GObjectPtr<GFile> root(g_mount_get_root(mount));
    if (!g_file_is_native(root.get()))
        return isNetworkScheme(QUrl(uriOfMount(mount)).scheme());
    GCharPtr path(g_file_get_path(root.get()));
    return path && GetDriveType(QFile::decodeName(path.get())) == DriveType::Remote;
}
} // namespace

ConnectServerDialog::ConnectServerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectServerDialog"));
    setWindowTitle(QStringLiteral("Map Network Drive"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Server address, such as smb://server/share or sftp://host/folder:"), this));
    txtAddress = new QLineEdit(this);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    layout->addWidget(txtAddress);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtDomain = new QLineEdit(this);
    txtDomain->setObjectName(QStringLiteral("txtDomain"));
    form->addRow(QStringLiteral("&User name:"), txtUser);
    form->addRow(QStringLiteral("&Password:"), txtPassword);
    form->addRow(QStringLiteral("&Domain:"), txtDomain);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog closes only when the connection succeeded; after a failure it stays open with the
    // fields as typed.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (connectToServer())
            accept();
    });
}

bool ConnectServerDialog::isSupportedAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && isNetworkScheme(url.scheme());
}

bool ConnectServerDialog::connectToServer()
{
    const QString address = txtAddress->text().trimmed();
    if (!isSupportedAddress(address)) {
        MsgBox(QStringLiteral("\"%1\" is no server address this program can connect to.\nUse "
                              "smb://, sftp://, ftp://, dav:// or davs:// followed by the server.")
                   .arg(address),
               QStringLiteral("Error"), MsgBoxFlags::IconWarning);
        return false;
    }
    // The PendingCall lives on this stack frame, and its address goes to both the password handler
    // and the completion callback, so the call has to be waited for here before returning.
    PendingCall call;
    call.user = txtUser->text();
    call.password = txtPassword->text();
    call.domain = txtDomain->text();
    GObjectPtr<GFile> file(g_file_new_for_uri(address.toUtf8().constData()));
    GObjectPtr<GMountOperation> operation(g_mount_operation_new());
    g_signal_connect(operation.get(), "ask-password", G_CALLBACK(askPassword), &call);
    g_file_mount_enclosing_volume(file.get(), G_MOUNT_MOUNT_NONE, operation.get(), nullptr, mounted,
                                  &call);
    // Runs a nested event loop, so the interface keeps repainting and other events are handled
    // while GIO works.
    call.loop.exec();
    if (!call.succeeded)
        MsgBox(QStringLiteral("Could not connect to \"%1\": %2").arg(address, call.error),
               QStringLiteral("Error"), MsgBoxFlags::IconWarning);
    return call.succeeded;
}

DisconnectDialog::DisconnectDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DisconnectDialog"));
    setWindowTitle(QStringLiteral("Disconnect Network Drive"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Network drives:"), this));
    lstMounts = new QListWidget(this);
    lstMounts->setObjectName(QStringLiteral("lstMounts"));
    layout->addWidget(lstMounts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (disconnectSelected())
            accept();
    });
    fill();
}

void DisconnectDialog::fill()
{
    lstMounts->clear();
    // The monitor and the returned list of mounts each hold references; they are released at the
    // end with g_object_unref and g_list_free_full.
    GVolumeMonitor* monitor = g_volume_monitor_get();
    GList* all = g_volume_monitor_get_mounts(monitor);
    for (GList* node = all; node; node = node->next) {
        auto* mount = static_cast<GMount*>(node->data);
        if (!isNetworkMount(mount))
            continue;
        GCharPtr name(g_mount_get_name(mount));
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (%2)").arg(fromGChar(name.get()), uriOfMount(mount)), lstMounts);
        item->setData(Qt::UserRole, uriOfMount(mount));
    }
    g_list_free_full(all, g_object_unref);
    g_object_unref(monitor);
}

QStringList DisconnectDialog::mounts() const
{
    QStringList uris;
    for (int row = 0; row < lstMounts->count(); ++row)
        uris.append(lstMounts->item(row)->data(Qt::UserRole).toString());
    return uris;
}

bool DisconnectDialog::disconnectSelected()
{
    QListWidgetItem* chosen = lstMounts->currentItem();
    if (!chosen)
        return false;
    const QString uri = chosen->data(Qt::UserRole).toString();
    GObjectPtr<GFile> root(g_file_new_for_uri(uri.toUtf8().constData()));
    GError* error = nullptr;
    // The URI stored by fill is turned back into a mount; if the mount has gone in the meantime,
    // the lookup error goes through finish below and no unmount is started.
    GObjectPtr<GMount> mount(g_file_find_enclosing_mount(root.get(), nullptr, &error));
    PendingCall call;
    if (mount) {
        GObjectPtr<GMountOperation> operation(g_mount_operation_new());
        g_mount_unmount_with_operation(mount.get(), G_MOUNT_UNMOUNT_NONE, operation.get(), nullptr,
                                       unmounted, &call);
        call.loop.exec();
    } else {
        // Records the lookup failure without waiting and takes ownership of the error.
        call.finish(false, error);
    }
    if (!call.succeeded)
        MsgBox(QStringLiteral("Could not disconnect \"%1\": %2").arg(uri, call.error),
               QStringLiteral("Error"), MsgBoxFlags::IconWarning);
    // The list is rebuilt whatever the outcome, so a mount that went away is dropped and the
    // current row is cleared.
    fill();
    return call.succeeded;
}
