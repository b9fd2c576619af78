#include "alerts.h"

#include <QApplication>

namespace alerts {
namespace {
MessageHook messageHook;
BeepHook beepHook;
} // namespace

void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    if (messageHook) {
        messageHook(parent, icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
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

} // namespace alerts
