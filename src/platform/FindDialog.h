#pragma once

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

// Searches a folder for files by name masks ("*.txt;*.md") and, optionally, text they
// contain (ASCII letters compared without case), in its subfolders too when asked. The
// search runs in the background; results open on a double click, and "Show in Folder"
// selects one in the explorer through the reveal handler.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindDialog(const QString& folder, QWidget* parent = nullptr);
    ~FindDialog() override;

    void startSearch();
    void stopSearch();
    // The paths found so far, in the order found.
    QStringList results() const;

signals:
    void searchFinished();

private:
    void addResults(const QStringList& paths);
    void finished();
    void openItem(QTreeWidgetItem* item);
    void revealCurrent();

    QLineEdit* txtFolder;
    QLineEdit* txtMask;
    QLineEdit* txtContaining;
    QCheckBox* chkSubfolders;
    QPushButton* cmdFind;
    QPushButton* cmdStop;
    QPushButton* cmdReveal;
    QTreeWidget* lstResults;
    QLabel* lblStatus;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_stop = false;
    // Results of an earlier, stopped search that arrive late are dropped.
    int m_generation = 0;
};

// Shows the search dialog for a folder without blocking; the dialog frees itself.
void ShowFindDialog(const QString& folder, QWidget* owner);

// Where "Show in Folder" goes: the application shows the item in an explorer window.
void SetRevealHandler(std::function<void(const QString& path)> handler);
