#pragma once

#include <QDialog>

class QLineEdit;

// Makes a shortcut (a symbolic link) in a folder: the target and the shortcut's name, which
// follows the target's name until the user changes it.
class NewShortcutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewShortcutDialog(const QString& folder, QWidget* parent = nullptr);

    // Creates the link; false, after a message, when the name is not valid or taken, or the
    // link cannot be made. Never replaces an existing item.
    bool createShortcut();

private:
    QString m_folder;
    QLineEdit* txtTarget;
    QLineEdit* txtName;
    bool m_nameEdited = false;
};
