/*
 * Lets the user open files with an application registered for the first file's content type or
 * with a typed command. The constructor asks GIO for the content type and its applications and
 * stores each application's id on its list item. Ok, or activating an item, calls openFiles.
 * openFiles prefers a non-empty command, then a selected item, and hands the choice to the launch
 * helpers.
 */
#include "GioHandles.h"

#include "OpenWithDialog.h"

#include "MsgBox.h"
#include "StartProgram.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// The content type of a file, by name and contents.
GCharPtr contentTypeOf(const QString& path)
{
    GObjectPtr<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    // A failed query yields a null info, and a file without a known type yields a null type; both
    // fall back to application/octet-stream.
    const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
    // The type string belongs to the info object, which is freed on return, so a copy is returned.
    return GCharPtr(g_strdup(type ? type : "application/octet-stream"));
}
} // namespace

OpenWithDialog::OpenWithDialog(const QStringList& files, QWidget* parent)
    : QDialog(parent), m_files(files)
{
    setObjectName(QStringLiteral("OpenWithDialog"));
    setWindowTitle(QStringLiteral("Open With"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Choose the program to open \"%1\":")
                       .arg(files.isEmpty() ? QString() : QFileInfo(files.first()).fileName()),
                   this));
    lstApplications = new QListWidget(this);
    lstApplications->setObjectName(QStringLiteral("lstApplications"));
    layout->addWidget(lstApplications, 1);
    if (!files.isEmpty()) {
        // Only the first file decides which applications are listed; the other files are passed
        // along unchanged.
        const GCharPtr type = contentTypeOf(files.first());
        GList* apps = g_app_info_get_all_for_type(type.get());
        for (GList* node = apps; node; node = node->next) {
            auto* app = static_cast<GAppInfo*>(node->data);
            auto* item =
                new QListWidgetItem(fromGChar(g_app_info_get_display_name(app)), lstApplications);
            // The application id, not the display name, is what openFiles passes to Launch.
            item->setData(Qt::UserRole, fromGChar(g_app_info_get_id(app)));
            if (GIcon* icon = g_app_info_get_icon(app)) {
                GCharPtr name(g_icon_to_string(icon));
                // The GIcon is serialized to a string and looked up as a theme icon name; a string
                // that names no theme icon gives an empty icon.
                item->setIcon(QIcon::fromTheme(fromGChar(name.get())));
            }
        }
        g_list_free_full(apps, g_object_unref);
    }
    layout->addWidget(new QLabel(QStringLiteral("Or run this &command:"), this));
    txtCommand = new QLineEdit(this);
    txtCommand->setObjectName(QStringLiteral("txtCommand"));
    layout->addWidget(txtCommand);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (openFiles())
            accept();
    });
    connect(lstApplications, &QListWidget::itemActivated, this, [this] {
        if (openFiles())
            accept();
    });
    // Typing a command drops the list selection, so the application list and the command never
    // both look chosen.
    connect(txtCommand, &QLineEdit::textEdited, lstApplications, &QListWidget::clearSelection);
}

bool OpenWithDialog::openFiles()
{
    const QString command = txtCommand->text().trimmed();
    QListWidgetItem* chosen = lstApplications->currentItem();
    bool started = false;
    // A typed command wins over any selection; with neither, false is returned without a message,
    // so Ok leaves the dialog open.
    if (!command.isEmpty())
        started = RunCommandWithFiles(command, m_files);
    else if (chosen && chosen->isSelected())
        started = Launch(
            {LaunchRequest::Application, chosen->data(Qt::UserRole).toString(), m_files, {}});
    else
        return false;
    if (!started)
        MsgBox(QStringLiteral("The program could not be started."), QStringLiteral("Error"),
               MsgBoxFlags::IconWarning);
    return started;
}

void ShowOpenWithDialog(const QStringList& files, QWidget* owner)
{
    auto* dialog = new OpenWithDialog(files, owner);
    // The dialog is deleted when it is closed, since no caller keeps it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
