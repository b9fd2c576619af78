#pragma once

#include <QDialog>

namespace Ui {
class frmAbout;
}

// The contact addresses the About window gives after "Para mayor información contactenos por:".
inline constexpr char contactAddressLab[] = "laboratorio@example.org";
inline constexpr char contactAddressSupport[] = "soporte@example.org";

// The About window: title, version, description, notice and contacts, and the button that
// starts the system-information tool. It does not block the main window and is discarded when
// closed.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    // Shows the About window without blocking: the open one again, raised, or a new one.
    static frmAbout* showAbout(QWidget* parent);

private:
    Ui::frmAbout* ui;
};
