#pragma once

#include "session/labsession.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Sesión del grupo": the group whose runs the session keeps, picked among the groups that
// already have a session on this computer (listed with their students) or named anew, with its
// students' names. A name that reads as a known group's ("grupo a" for "Grupo A") is that
// group: its students are shown to be edited, and its name kept. A new name is refused, with
// the reason under it, when it is longer than session::longestGroupName. The first
// `withSession` of `known` have a session (every one when not given); those after them are only
// named by the open practice.
class GroupDialog : public QDialog {
    Q_OBJECT
public:
    GroupDialog(const QList<session::Group>& known, const session::Group& current,
                QWidget* parent = nullptr, int withSession = -1);

    // The group as the boxes hold it: the name without blanks around it (a known group's as it
    // has it), one student a line.
    session::Group group() const;

private:
    void nameChanged(const QString& name);
    // Aceptar only for a name the group may have; the note under the name says why not.
    void checkName(const QString& name);
    // The known group the name reads as; -1 for a new one.
    int knownIndex(const QString& name) const;

    QList<session::Group> known_;
    int withSession_;     // how many of known_, from the first, have a session
    int shownKnown_ = -1; // the known group whose students the box was given
    QComboBox* name_;
    QLabel* nameNote_;
    QListWidget* groups_;
    QPlainTextEdit* students_;
    QPushButton* accept_;
};
