#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QTextBrowser;
class QUrl;

// The simulator's manual: an index of its pages beside Qt's text browser, which shows the
// pages (Spanish HTML from the resource :/help) and follows the links between them. The window
// does not block the others; there is one at a time, discarded when it is closed.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the manual at `page` (a file name of the manual, such as "responde.html", with an
    // optional "#anchor"; empty for the index): the open window, raised, or a new one.
    static HelpWindow* showPage(QWidget* parent, const QString& page = QString());

    // The manual's pages in the order of the index, the index page first.
    static QStringList pages();
    // A page's title, as its <title> gives it.
    static QString pageTitle(const QString& page);

    void openPage(const QString& page);
    QString currentPage() const; // the file name of the page shown

private:
    void pageShown(const QUrl& url);

    QListWidget* index_;
    QTextBrowser* browser_;
};
