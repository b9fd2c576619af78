#pragma once

#include "labsession.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Sesión del grupo": the group whose runs the session keeps, picked among the groups that
// already have a session on this computer or named anew, with its students' names. A new name
// is refused, with the reason under it, when it is longer than session::longestGroupName.
class GroupDialog : public QDialog {
    Q_OBJECT
public:
    GroupDialog(const QList<session::Group>& known, const session::Group& current,
                QWidget* parent = nullptr);

    // The group as the boxes hold it: the name without blanks around it, one student a line.
    session::Group group() const;

private:
    void nameChanged(const QString& name);
    // Aceptar only for a name the group may have; the note under the name says why not.
    void checkName(const QString& name);

    QList<session::Group> known_;
    QComboBox* name_;
    QLabel* nameNote_;
    QPlainTextEdit* students_;
    QPushButton* accept_;
};
