#pragma once

#include <QString>

// Starts other programs the way the frame's commands ask for them: open a program or document
// by name, run a command line, run a shell command in a terminal window, and the desktop's own
// terminal, calculator and settings programs. Every start is detached; nothing waits for the
// started program. Every start goes through Launch (StartProgram.h), which tests can hook.

// Opens a file by name as the desktop shell would: an executable file, or a name found on
// PATH, starts with the parameters (split like a shell) in the working folder; any other
// existing file or folder opens with its default application. A name without "/" is looked
// for in the working folder first, then on PATH. A console program (a compiled program that
// uses no display) runs in a terminal window that waits for Enter when it ends. Fails when
// nothing can be started.
bool ShellExecuteOpen(const QString& file, const QString& parameters = {},
                      const QString& workingDirectory = {});

// Splits a command line like a shell and starts it. Fails on an empty line or a program that
// is neither an executable path nor found on PATH.
bool WinExec(const QString& commandLine, const QString& workingDirectory = {});

// The user's shell: $SHELL, else /bin/sh.
QString UserShell();

// The terminal emulator: $TERMINAL, else x-terminal-emulator, else the first installed of
// gnome-terminal, konsole, xfce4-terminal and xterm. Empty when there is none.
QString TerminalProgram();

// Runs a shell command line in a new terminal window with the user's shell; the window stays
// open after the command ends until the user presses Enter, so that its output can be read.
bool RunInTerminal(const QString& command, const QString& workingDirectory, bool maximized);

// Opens a terminal window running the user's shell in a folder.
bool OpenTerminal(const QString& workingDirectory);

// The first installed calculator program; empty when there is none.
QString CalculatorProgram();

// Starts the desktop's settings program; fails when none is installed.
bool StartControlPanel();
