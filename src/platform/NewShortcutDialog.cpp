/*
 * Creates a symbolic link in the folder given at construction. The name field copies the target's
 * file name each time the target changes, until the user types in the name field itself. Ok calls
 * createShortcut and closes the dialog only when the link was made.
 */
#include "NewShortcutDialog.h"

#include "MsgBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <unistd.h>

NewShortcutDialog::NewShortcutDialog(const QString& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("NewShortcutDialog"));
    setWindowTitle(QStringLiteral("Create Shortcut"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* targetRow = new QHBoxLayout;
    txtTarget = new QLineEdit(this);
    txtTarget->setObjectName(QStringLiteral("txtTarget"));
    auto* browse = new QPushButton(QStringLiteral("B&rowse..."), this);
    targetRow->addWidget(txtTarget);
    targetRow->addWidget(browse);
    form->addRow(QStringLiteral("&Target:"), targetRow);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    form->addRow(QStringLiteral("&Name:"), txtName);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (createShortcut())
            accept();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        // The file chooser opens in the shortcut's folder; cancelling it returns an empty string,
        // which leaves the target as it was.
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), m_folder);
        if (!chosen.isEmpty())
            txtTarget->setText(chosen);
    });
    // textEdited fires only for the user's own typing, not for the setText below, so automatic
    // naming stops for good once the user changes the name.
    connect(txtName, &QLineEdit::textEdited, this, [this] { m_nameEdited = true; });
    connect(txtTarget, &QLineEdit::textChanged, this, [this](const QString& target) {
        if (!m_nameEdited)
            txtName->setText(QFileInfo(target).fileName());
    });
}

bool NewShortcutDialog::createShortcut()
{
    const QString target = txtTarget->text().trimmed();
    // Unlike the target, the name is not trimmed, so spaces typed around it become part of the
    // link's name.
    const QString name = txtName->text();
    auto refuse = [](const QString& text) {
        MsgBox(text, QStringLiteral("Error"), MsgBoxFlags::IconWarning);
        return false;
    };
    if (target.isEmpty())
        return refuse(QStringLiteral("Type the location of the item the shortcut points to."));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return refuse(QStringLiteral("\"%1\" is not a valid name.").arg(name));
    // Relative targets are taken from the folder the shortcut goes in.
    const QString absolute = QDir(m_folder).absoluteFilePath(target);
    // Example: with folder /home/a and name docs, the link is created at /home/a/docs; the target
    // need not exist, so the link may point at nothing.
    const QByteArray link = QFile::encodeName(QDir(m_folder).filePath(name));
    // symlink() never replaces an existing item.
    if (::symlink(QFile::encodeName(absolute).constData(), link.constData()) != 0)
        return refuse(QStringLiteral("The shortcut \"%1\" could not be created: %2")
                          .arg(name, QString::fromLocal8Bit(strerror(errno))));
    return true;
}
