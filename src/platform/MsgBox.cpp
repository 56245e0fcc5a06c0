/*
 * Turns the classic flag values into a Qt message box and the answer back into a result code.
 * MsgBox builds the box with createMessageBox, then passes it to execMessageBox, which gives it to
 * the installed handler when there is one and otherwise runs it modally and maps the clicked
 * button with msgBoxResultOf. One function-local static holds the handler for every call.
 */
#include "MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MsgBoxHandler& handler()
{
    static MsgBoxHandler installed;
    return installed;
}

QMessageBox::Icon iconOf(int flags)
{
    // The icon lives in bits 4 to 7: 48 picks Warning, and unlisted values get no icon.
    switch (flags & 0xF0) {
    case MsgBoxFlags::IconStop:
        return QMessageBox::Critical;
    case MsgBoxFlags::IconQuestion:
        return QMessageBox::Question;
    case MsgBoxFlags::IconWarning:
        return QMessageBox::Warning;
    case MsgBoxFlags::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QList<QMessageBox::StandardButton> buttonsOf(int flags)
{
    // Button values not listed, such as 2, fall back to a lone OK.
    switch (flags & 0x0F) {
    case MsgBoxFlags::OkCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MsgBoxFlags::YesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MsgBoxFlags::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    default:
        return {QMessageBox::Ok};
    }
}
} // namespace

QString msgBoxTitle(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("Tarnwick") : title;
}

QMessageBox* createMessageBox(const QString& text, const QString& title, int flags)
{
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(msgBoxTitle(title));
    box->setText(text);
    box->setIcon(iconOf(flags));
    const QList<QMessageBox::StandardButton> buttons = buttonsOf(flags);
    for (QMessageBox::StandardButton button : buttons)
        box->addButton(button);
    // DefaultButton2 on a one-button box keeps the first button, since there is no second.
    const int defaultIndex = (flags & MsgBoxFlags::DefaultButton2) && buttons.size() > 1 ? 1 : 0;
    box->setDefaultButton(buttons[defaultIndex]);
    // Escape answers Cancel when offered, else No; an OK-only box sets no escape button here.
    if (buttons.contains(QMessageBox::Cancel))
        box->setEscapeButton(QMessageBox::Cancel);
    else if (buttons.contains(QMessageBox::No))
        box->setEscapeButton(QMessageBox::No);
    return box;
}

int msgBoxResultOf(const QMessageBox& box)
{
    // A box closed without a standard button, or with a button of its own, counts as Ok.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return MsgBoxResult::Yes;
    case QMessageBox::No:
        return MsgBoxResult::No;
    case QMessageBox::Cancel:
        return MsgBoxResult::Cancel;
    default:
        return MsgBoxResult::Ok;
    }
}

int execMessageBox(QMessageBox& box)
{
    if (handler())
        return handler()(box);
    box.exec();
    return msgBoxResultOf(box);
}

int MsgBox(const QString& text, const QString& title, int flags)
{
    std::unique_ptr<QMessageBox> box(createMessageBox(text, title, flags));
    return execMessageBox(*box);
}

void setMsgBoxHandler(MsgBoxHandler newHandler)
{
    handler() = std::move(newHandler);
}
