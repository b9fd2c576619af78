/*
 * Shows the manual's HTML pages from the Qt resources in a browser, with a list of them beside it.
 * The list is built from the links of the index page and the title of each page. A list row, a
 * button or a link between pages changes the browser's source, and pageShown() then brings the
 * window title and the selected row into line with it.
 */
#include "help/helpwindow.h"

#include "common/application.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString resourceDir = QStringLiteral(":/help/");
const QString indexPage = QStringLiteral("index.html");

QUrl pageUrl(const QString& page) {
    return QUrl(QStringLiteral("qrc:/help/") + (page.isEmpty() ? indexPage : page));
}

// A page that cannot be read gives an empty text: if it is the index, pages() lists that page
// alone; its title is empty too.
QString readPage(const QString& page) {
    QFile file(resourceDir + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The index page names the others, in order: the window's index lists them the same way.
QStringList HelpWindow::pages() {
    QStringList list{indexPage};
    // The closing quote must follow .html at once and neither a colon nor a # may come before it,
    // so a link to responde.html counts, while one to an anchor or to an address with a scheme
    // does not.
    static const QRegularExpression link(QStringLiteral("href=\"([^\":#]+\\.html)\""));
    for (const QRegularExpressionMatch& m : link.globalMatch(readPage(indexPage))) {
        if (!list.contains(m.captured(1)))
            list.append(m.captured(1));
    }
    return list;
}

QString HelpWindow::pageTitle(const QString& page) {
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return title.match(readPage(page)).captured(1).simplified();
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), index_(new QListWidget), browser_(new QTextBrowser) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpWindow"));
    index_->setObjectName(QStringLiteral("lstIndice"));
    browser_->setObjectName(QStringLiteral("txtManual"));
    browser_->setOpenExternalLinks(true);

    for (const QString& page : pages()) {
        auto* item = new QListWidgetItem(pageTitle(page), index_);
        item->setData(Qt::UserRole, page);
    }

    auto* back = new QPushButton(QStringLiteral("&Atrás"));
    auto* forward = new QPushButton(QStringLiteral("A&delante"));
    auto* home = new QPushButton(QStringLiteral("Í&ndice"));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, this, [this] { openPage(QString()); });
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();

    auto* splitter = new QSplitter;
    splitter->addWidget(index_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 680});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter);

    connect(index_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openPage(item->data(Qt::UserRole).toString()); });
    // A page already on show is not opened again, so it keeps its place; item is null when no row
    // is current.
    connect(index_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item && item->data(Qt::UserRole).toString() != currentPage())
            openPage(item->data(Qt::UserRole).toString());
    });
    // Connected after the list is filled and before the first openPage() below, so that the first
    // page also sets the title and selects its row.
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::pageShown);

    resize(980, 680);
    openPage(QString());
}

// Closing the window deletes it, which clears the QPointer, and the next call builds a new one.
// The parent counts only then: an open window keeps the one it has.
HelpWindow* HelpWindow::showPage(QWidget* parent, const QString& page) {
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow(parent);
    window->openPage(page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void HelpWindow::openPage(const QString& page) {
    browser_->setSource(pageUrl(page));
}

QString HelpWindow::currentPage() const {
    // The file name leaves out any anchor, so it can be compared with the names kept in the list.
    return browser_->source().fileName();
}

void HelpWindow::pageShown(const QUrl& url) {
    const QString page = url.fileName();
    setWindowTitle(
        QStringLiteral("%1 - %2").arg(pageTitle(page), QString::fromUtf8(applicationTitle)));
    for (int row = 0; row < index_->count(); ++row) {
        if (index_->item(row)->data(Qt::UserRole).toString() == page) {
            // The row only follows the browser here, so the list's signals are held back from
            // opening a page in turn.
            const QSignalBlocker quiet(index_);
            index_->setCurrentRow(row);
        }
    }
}
