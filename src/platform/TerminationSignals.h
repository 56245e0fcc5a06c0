#pragma once

#include <QObject>

// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so the program can close its
// main window normally (and save its settings) when the session ends or the user interrupts.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; only one instance may exist.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    int m_pipe[2] = {-1, -1};
};
