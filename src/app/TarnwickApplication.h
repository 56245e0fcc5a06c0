#pragma once

#include <QApplication>
#include <functional>

// The application object. Every exception that escapes an event handler ends here instead of
// ending the program: the silent abort is dropped without a word, any other error goes to the
// installed error filter (or, before one is installed, straight to the error box).
class TarnwickApplication : public QApplication
{
    Q_OBJECT
public:
    TarnwickApplication(int& argc, char** argv);

    using ErrorFilter = std::function<void(const std::exception& error)>;
    void setErrorFilter(ErrorFilter filter) { m_errorFilter = std::move(filter); }

    // Shows an error in the standard error box: the message with the stop icon.
    static void showException(const std::exception& error);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where Help > Contents looks for the help pages.
    QString helpFile() const { return m_helpFile; }
    void setHelpFile(const QString& path) { m_helpFile = path; }

private:
    void report(const std::exception& error);

    ErrorFilter m_errorFilter;
    QString m_helpFile;
};
