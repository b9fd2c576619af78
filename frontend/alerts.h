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

// A modal message box with one OK button.
void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
void beep();

// Replace the real box or beep; an empty hook restores the real one.
void setMessageHook(MessageHook hook);
void setBeepHook(BeepHook hook);

} // namespace alerts
