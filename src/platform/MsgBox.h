#pragma once

#include <QString>
#include <functional>

class QMessageBox;

// The program's message box: every user-facing error, warning and question goes through it.
// Flags follow the classic message-box values: buttons in the low nibble (0 OK, 1 OK and
// Cancel, 3 Yes/No/Cancel, 4 Yes and No), the icon in the next (16 stop, 32 question,
// 48 warning, 64 information), 256 makes the second button the default.
// The result is the pressed button's code.
namespace MsgBoxFlags {
constexpr int Ok = 0;
constexpr int OkCancel = 1;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int IconStop = 16;
constexpr int IconQuestion = 32;
constexpr int IconWarning = 48;
constexpr int IconInformation = 64;
constexpr int DefaultButton2 = 256;
} // namespace MsgBoxFlags

namespace MsgBoxResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgBoxResult

int MsgBox(const QString& text, const QString& title = {}, int flags = MsgBoxFlags::Ok);

// The title MsgBox shows: the given one, or the product name when it is empty.
QString msgBoxTitle(const QString& title);

// Builds the box MsgBox would show, without showing it; the caller owns it.
QMessageBox* createMessageBox(const QString& text, const QString& title, int flags);

// Maps the button a box returned from exec() to MsgBox's result code.
int msgBoxResultOf(const QMessageBox& box);

// Shows a box built by createMessageBox (perhaps with buttons of its own) the way MsgBox
// does, through the handler when one is installed.
int execMessageBox(QMessageBox& box);

// Lets tests (and headless runs) answer message boxes: while a handler is installed MsgBox
// calls it with the box it would show and returns its answer instead of showing the box.
using MsgBoxHandler = std::function<int(QMessageBox& box)>;
void setMsgBoxHandler(MsgBoxHandler handler);
