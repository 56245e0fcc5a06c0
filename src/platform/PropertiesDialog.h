#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <atomic>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QThread;

// The properties of one or more items: name, type, location, size (a folder's counted in the
// background), times, owner and permissions. One item's name and permissions can be changed;
// OK and Apply write them.
class PropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    // Native (byte) paths, so that names that are not valid UTF-8 keep working.
    explicit PropertiesDialog(const QList<QByteArray>& paths, QWidget* parent = nullptr);
    ~PropertiesDialog() override;

    // Writes a changed name and permissions; false, after a message, when one failed.
    bool apply();
    // True once the background count of the size has finished.
    bool sizeCounted() const { return m_counted; }

signals:
    void sizeCountFinished();

private:
    void showSize(qint64 bytes, qint64 files, qint64 folders, bool finished);
    void startCounting();
    QWidget* permissionsBox(unsigned mode);

    QList<QByteArray> m_paths;
    QString m_shownName;
    QLineEdit* txtName = nullptr;
    QLabel* lblSize = nullptr;
    QList<QCheckBox*> m_modeBoxes; // owner, group, others; read, write, execute each
    QDialogButtonBox* m_buttons = nullptr;
    QThread* m_counter = nullptr;
    std::atomic<bool> m_stop = false;
    bool m_counted = false;
};

// Shows the properties of files (by path) without blocking; the dialog frees itself.
void ShowPropertiesDialog(const QList<QByteArray>& paths, QWidget* owner);
