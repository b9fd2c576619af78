/*
 * Routes every request for a dialog, a box or a beep to one Runner. The public functions pack
 * their arguments into a FileRequest or a Box, and runner() picks who answers: the refusing runner
 * while `refused` is set, else the scripted one if there is one, else the platform's. The choice
 * is made anew at each call, so setRunner and refuseAll take effect from the next request. An
 * empty list of files, or false, stands for a cancelled dialog throughout.
 */
#include "common/dialogs.h"

#include "common/application.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>

#include <utility>

namespace dialogs {
namespace {

// The longest word of a box's text that is laid out as it is.
constexpr int kLongestWord = 30;

// The text with a zero-width space wherever a longer word may break: after a path separator, a
// hyphen, an underscore or a point, and within a piece still too long. A box breaks its lines
// at blanks; without these, a long path or number would stretch it across the screen.
QString breakable(const QString& text) {
    const QChar breakHere(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / kLongestWord);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        // A word of up to 30 characters is copied as it is, even with separators in it, so
        // ordinary text gains no invisible characters.
        if (end - i <= kLongestWord) {
            out += QStringView(text).mid(i, end - i);
        } else {
            int unbroken = 0;
            for (const QChar c : QStringView(text).mid(i, end - i)) {
                // A piece without separators is cut before its 31st character: 40 letters become
                // 30, a break and 10. The test comes before the character is added, so a word
                // never ends with a break made here.
                if (unbroken == kLongestWord) {
                    out += breakHere;
                    unbroken = 0;
                }
                out += c;
                ++unbroken;
                // The break goes after the separator, which stays at the end of its line. The
                // count restarts, so a separator in 30th place does not cause a second break.
                if (QStringView(u"/\\-_.").contains(c)) {
                    out += breakHere;
                    unbroken = 0;
                }
            }
        }
        // White space is copied unchanged, so line ends in the text stay, and `i` moves on to the
        // next word.
        for (i = end; i < text.size() && text[i].isSpace(); ++i)
            out += text[i];
    }
    return out;
}

class PlatformRunner : public Runner {
public:
    FileAnswer askFile(const FileRequest& r) override {
        // Qt reads the filter to start on from this variable and writes the chosen one back to it;
        // the request is const, so a copy is used.
        QString selected = r.selectedFilter;
        FileAnswer answer;
        switch (r.kind) {
        case FileRequest::Kind::Open:
            answer.files << QFileDialog::getOpenFileName(r.parent, r.caption, r.directory, r.filter,
                                                         &selected, r.options);
            break;
        case FileRequest::Kind::OpenMany:
            answer.files = QFileDialog::getOpenFileNames(r.parent, r.caption, r.directory, r.filter,
                                                         &selected, r.options);
            break;
        case FileRequest::Kind::Save:
            answer.files << QFileDialog::getSaveFileName(r.parent, r.caption, r.directory, r.filter,
                                                         &selected, r.options);
            break;
        }
        // A cancelled Open or Save has added an empty name to the list. Removing it makes every
        // kind of cancel look the same: no files.
        answer.files.removeAll(QString());
        answer.selectedFilter = selected;
        return answer;
    }

    bool showBox(const Box& b) override {
        // Only the platform's boxes get the break marks; a scripted runner sees the text as the
        // caller wrote it.
        const QString text = breakable(b.text);
        switch (b.kind) {
        case Box::Kind::Message: {
            QMessageBox box(b.icon, b.title, text, QMessageBox::Ok, b.parent);
            box.exec();
            // A message has nothing to decline, so closing it in any way counts as accepted.
            return true;
        }
        case Box::Kind::Offer: {
            QMessageBox box(b.icon, b.title, text, QMessageBox::NoButton, b.parent);
            QPushButton* accept = box.addButton(b.acceptText, QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
            box.setDefaultButton(accept);
            box.exec();
            // Comparing with the accept button makes any other way out, such as Escape, a refusal.
            return box.clickedButton() == accept;
        }
        case Box::Kind::Question:
            // The static call brings its own question icon, so b.icon is not used here. "No" is
            // the default, so a stray Enter does not agree.
            return QMessageBox::question(b.parent, b.title, text,
                                         QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
        }
        return false;
    }

    void beep() override { QApplication::beep(); }
};

// What every dialog answers once they are refused.
class RefusingRunner : public Runner {
public:
    FileAnswer askFile(const FileRequest&) override { return {}; }
    bool showBox(const Box&) override { return false; }
    void beep() override {}
};

// Not owned: whoever sets a runner must keep it alive until it is replaced.
Runner* scripted = nullptr;
bool refused = false;

Runner& runner() {
    static PlatformRunner platform;
    static RefusingRunner refusing;
    // Tested first, so that refusing also silences a scripted runner; `scripted` is left alone and
    // serves again once the refusal is lifted.
    if (refused)
        return refusing;
    return scripted ? *scripted : platform;
}

QString firstFile(const FileRequest& request) {
    // value(0) gives an empty text when the list is empty, where indexing would fail.
    return runner().askFile(request).files.value(0);
}

} // namespace

QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter) {
    return firstFile({FileRequest::Kind::Open, parent, caption, directory, filter, {}, {}});
}

QStringList openFileNames(QWidget* parent, const QString& caption, const QString& directory,
                          const QString& filter) {
    return runner()
        .askFile({FileRequest::Kind::OpenMany, parent, caption, directory, filter, {}, {}})
        .files;
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter, QString* selectedFilter, QFileDialog::Options options) {
    const FileRequest request{FileRequest::Kind::Save,
                              parent,
                              caption,
                              directory,
                              filter,
                              selectedFilter ? *selectedFilter : QString(),
                              options};
    const FileAnswer answer = runner().askFile(request);
    // After a cancel the caller's filter stays as it was.
    if (selectedFilter && !answer.files.isEmpty())
        *selectedFilter = answer.selectedFilter;
    return answer.files.value(0);
}

void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    runner().showBox({Box::Kind::Message, parent, icon, title, text, {}});
}

void warning(QWidget* parent, const QString& text) {
    message(parent, QMessageBox::Information, QString::fromUtf8(warningTitle), text);
}

bool offer(QWidget* parent, const QString& title, const QString& text, const QString& acceptText) {
    return runner().showBox(
        {Box::Kind::Offer, parent, QMessageBox::Information, title, text, acceptText});
}

bool question(QWidget* parent, const QString& title, const QString& text) {
    return runner().showBox({Box::Kind::Question, parent, QMessageBox::Question, title, text, {}});
}

bool mayReplace(QWidget* parent, const QString& title, const QString& path) {
    const QFileInfo file(path);
    // No box is shown for a free name. While dialogs are refused the question answers false, so an
    // existing file is not replaced.
    return !file.exists() ||
           question(parent, title,
                    QStringLiteral("%1 ya existe.\n¿Desea reemplazarlo?").arg(file.fileName()));
}

void beep() {
    runner().beep();
}

Runner* setRunner(Runner* runner) {
    // The old pointer is returned as it is set, so a caller can pass it back later to restore it;
    // nullptr restores the platform's.
    return std::exchange(scripted, runner);
}

void refuseAll(bool refuse) {
    refused = refuse;
}

} // namespace dialogs
