#pragma once

// The front end's dialogs answered by the test: while a ScriptedDialogs lives, every file
// dialog takes the next answer of its queue (cancelled once the queue is empty), every message
// box, offer and question is recorded with its icon, title and text and answered as told, and
// beeps are counted. The one made last answers; it hands back the one it replaced when it goes.

#include "common/dialogs.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class ScriptedDialogs : public dialogs::Runner {
public:
    struct Message {
        QMessageBox::Icon icon;
        QString title, text;
    };
    // Every box shown, in order: the ones with OK only, the offers, the questions.
    QList<Message> messages;
    QList<Message> offers;
    QList<Message> questions;
    int beeps = 0;
    // The answers every offer and every question get.
    bool takeOffers = true;
    bool answerYes = false;

    // Every file dialog shown, in order, and the answers still to give.
    QList<dialogs::FileRequest> fileRequests;
    QList<dialogs::FileAnswer> fileAnswers;
    // Run while a file dialog is open, as a user's browsing may move the current directory.
    std::function<void()> whileFileDialogOpen;

    // The next file dialog chooses `name`, leaving `filter` chosen (empty: the type it showed
    // first); the one after a cancel() is cancelled.
    void choose(const QString& name, const QString& filter = QString()) {
        fileAnswers.append(dialogs::FileAnswer{{name}, filter});
    }
    void chooseMany(const QStringList& names) {
        fileAnswers.append(dialogs::FileAnswer{names, {}});
    }
    void cancel() { fileAnswers.append(dialogs::FileAnswer()); }

    ScriptedDialogs() : replaced_(dialogs::setRunner(this)) {}
    ~ScriptedDialogs() override {
        if (dialogs::setRunner(replaced_) != this)
            qFatal("scripted dialogs ended out of order");
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    const dialogs::FileRequest& lastFileRequest() const {
        if (fileRequests.isEmpty())
            qFatal("no file dialog was shown");
        return fileRequests.last();
    }

    dialogs::FileAnswer askFile(const dialogs::FileRequest& request) override {
        fileRequests.append(request);
        if (whileFileDialogOpen)
            whileFileDialogOpen();
        dialogs::FileAnswer answer =
            fileAnswers.isEmpty() ? dialogs::FileAnswer() : fileAnswers.takeFirst();
        if (answer.selectedFilter.isEmpty())
            answer.selectedFilter = request.selectedFilter;
        return answer;
    }
    bool showBox(const dialogs::Box& box) override {
        const Message shown{box.icon, box.title, box.text};
        switch (box.kind) {
        case dialogs::Box::Kind::Message:
            messages.append(shown);
            return true;
        case dialogs::Box::Kind::Offer:
            offers.append(shown);
            return takeOffers;
        case dialogs::Box::Kind::Question:
            questions.append(shown);
            return answerYes;
        }
        return false;
    }
    void beep() override { ++beeps; }

private:
    dialogs::Runner* replaced_;
};
