#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

// Chooses the program that opens files: the applications the desktop lists for the first
// file's content type, or a command line ("%f" stands for the files, else they follow it).
class OpenWithDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OpenWithDialog(const QStringList& files, QWidget* parent = nullptr);

    // Starts the chosen application or command; false, after a message, when it fails.
    bool openFiles();

private:
    QStringList m_files;
    QListWidget* lstApplications;
    QLineEdit* txtCommand;
};

// Shows the chooser for files without blocking; the dialog frees itself.
void ShowOpenWithDialog(const QStringList& files, QWidget* owner);
