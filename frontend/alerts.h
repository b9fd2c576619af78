#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// The front end's message boxes and system beep go through here, so that tests can watch them.
namespace alerts {

using MessageHook = std::function<void(QWidget* parent, QMessageBox::Icon icon,
                                       const QString& title, const QString& text)>;
using BeepHook = std::function<void()>;

using OfferHook = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

// A modal message box with one OK button.
void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
// The windows' warning: a message box titled "AVISO", with the information icon and one OK
// button.
void warning(QWidget* parent, const QString& text);
// A modal message box with the information icon that offers something: a button with
// acceptText and "Cancelar". Returns true when the offer is taken.
bool offer(QWidget* parent, const QString& title, const QString& text, const QString& acceptText);
void beep();

// Replace the real box or beep; an empty hook restores the real one.
void setMessageHook(MessageHook hook);
void setBeepHook(BeepHook hook);
void setOfferHook(OfferHook hook);

} // namespace alerts
