/*
 * Shows modal boxes and beeps, or hands the call to a hook when one is set, in which case nothing
 * appears on screen. The three hooks are shared by the whole program and stay in force until
 * replaced.
 */
#include "alerts.h"

#include "application.h"

#include <QApplication>
#include <QPushButton>

namespace alerts {
namespace {
MessageHook messageHook;
BeepHook beepHook;
OfferHook offerHook;
} // namespace

void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    if (messageHook) {
        messageHook(parent, icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

// Goes through message(), so messageHook sees the warnings too.
void warning(QWidget* parent, const QString& text) {
    message(parent, QMessageBox::Information, QString::fromUtf8(warningTitle), text);
}

bool offer(QWidget* parent, const QString& title, const QString& text, const QString& acceptText) {
    // The hook's answer is returned as it stands; acceptText does not reach the hook.
    if (offerHook)
        return offerHook(parent, title, text);
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.exec();
    // Escape or closing the box counts as "Cancelar", so it gives false.
    return box.clickedButton() == accept;
}

void beep() {
    if (beepHook)
        beepHook();
    else
        QApplication::beep();
}

void setMessageHook(MessageHook hook) {
    messageHook = std::move(hook);
}
void setBeepHook(BeepHook hook) {
    beepHook = std::move(hook);
}
void setOfferHook(OfferHook hook) {
    offerHook = std::move(hook);
}

} // namespace alerts
