#include "main/frmabout.h"

#include "common/application.h"
#include "main/sysinfo.h"
#include "ui_frmabout.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSvgRenderer>

#include <algorithm>

namespace {

QPixmap iconPixmap(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/about/about-icon.svg"));
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    return pixmap;
}

// The window's typeface at the given size; Windows names its outline version differently.
QFont sansSerif(qreal points, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui(new Ui::frmAbout) {
    // The window's own font, which the buttons and the other labels use.
    setFont(sansSerif(8));
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size());

    const QString title = QString::fromUtf8(applicationTitle);
    setWindowTitle(QStringLiteral("Acerca de ") + title);
    ui->lblVersion->setText(QStringLiteral("Versión %1.%2.%3")
                                .arg(TERVAL_VERSION_MAJOR)
                                .arg(TERVAL_VERSION_MINOR)
                                .arg(TERVAL_VERSION_PATCH));
    ui->lblTitle->setText(title);
    ui->Label1->setText(
        QStringLiteral("Para mayor información contactenos por:\n%1\n%2")
            .arg(QString::fromUtf8(contactAddressLab), QString::fromUtf8(contactAddressSupport)));
    ui->picIcon->setPixmap(iconPixmap(ui->picIcon->size()));

    ui->lblTitle->setFont(sansSerif(13.5, true));
    ui->lblDescription->setFont(sansSerif(9.75));
    for (QLabel* label : {ui->lblTitle, ui->lblDescription, ui->lblDisclaimer}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }

    // Where the platform's font and style need more room for a caption than the window gives,
    // the buttons grow to the left, to one width, and keep their right edges.
    const int hint = std::max(ui->cmdOK->sizeHint().width(), ui->cmdSysInfo->sizeHint().width());
    for (QPushButton* button : {ui->cmdOK, ui->cmdSysInfo}) {
        QRect place = button->geometry();
        place.setLeft(place.right() + 1 - std::max(place.width(), hint));
        button->setGeometry(place);
    }

    // Enter presses the default button; Esc rejects, which closes the window the same way.
    ui->cmdOK->setDefault(true);
    ui->cmdOK->setFocus();
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, [this] { showSysInfo(this); });
}

frmAbout::~frmAbout() {
    delete ui;
}

frmAbout* frmAbout::showAbout(QWidget* parent) {
    static QPointer<frmAbout> open;
    // A closed window is on its way out: a new one takes its place.
    if (!open || !open->isVisible())
        open = new frmAbout(parent);
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}
