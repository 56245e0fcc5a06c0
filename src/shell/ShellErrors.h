#pragma once

#include <QString>

#include <stdexcept>

// Errors the shell controls raise. EShellError carries a text for the standard error box;
// ESilentAbort carries none: it unwinds the operation that asked for a fill of a folder that
// cannot be read, and the application's event dispatch discards it.
class EShellError : public std::runtime_error
{
public:
    explicit EShellError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class ESilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return ""; }
};
