/*
 * Asks for a group's name and students, and ties the typed name to the groups already known. The
 * name box is the centre: picking a row of the list only writes its name there, and each change of
 * the name goes through nameChanged, which updates the note and the Aceptar button, loads the
 * students of a group newly reached and selects its row. The caller reads the outcome with
 * group().
 */
#include "session/groupdialog.h"

#include "common/plaintextbox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// With five known groups, a withSession of -1 becomes 5, and one of 3 leaves those at 3 and 4 as
// named by the practice only. That changes just the wording of the note.
GroupDialog::GroupDialog(const QList<session::Group>& known, const session::Group& current,
                         QWidget* parent, int withSession)
    : QDialog(parent), known_(known),
      withSession_(withSession < 0 ? int(known.size()) : withSession) {
    setWindowTitle(QStringLiteral("Sesión del grupo"));
    auto* intro = new QLabel(
        QStringLiteral("Cada grupo guarda sus ejecuciones en una sesión propia, aunque varios "
                       "grupos usen este mismo ordenador. Escriba el nombre del grupo o elija uno "
                       "que ya tenga sesión en la lista."),
        this);
    intro->setWordWrap(true);
    name_ = new QComboBox(this);
    name_->setObjectName(QStringLiteral("cmbGrupo"));
    name_->setEditable(true);
    // Otherwise pressing Enter would add the typed name to the drop-down list, as if it were a
    // known group.
    name_->setInsertPolicy(QComboBox::NoInsert);
    for (const session::Group& group : known)
        name_->addItem(group.name);
    name_->setCurrentText(current.name);
    // Recorded now so that the first edit which still reads as this group does not replace the
    // students given in `current` with those in known_.
    shownKnown_ = knownIndex(current.name);
    groups_ = new QListWidget(this);
    groups_->setObjectName(QStringLiteral("lstGrupos"));
    for (const session::Group& group : known)
        groups_->addItem(session::groupLine(group));
    groups_->setMaximumHeight(110);
    // The rows follow the order of known_, so a row is an index into it. Row -1, no selection,
    // leaves the name as it is.
    connect(groups_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            name_->setCurrentText(known_[row].name);
    });
    nameNote_ = new QLabel(this);
    nameNote_->setObjectName(QStringLiteral("lblLimite"));
    nameNote_->setWordWrap(true);
    students_ = new PlainTextBox(this);
    students_->setObjectName(QStringLiteral("txtAlumnos"));
    students_->setPlainText(current.students.join(QLatin1Char('\n')));
    students_->setTabChangesFocus(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Grupo:"), name_);
    form->addRow(QString(), nameNote_);
    if (!known.isEmpty())
        form->addRow(QStringLiteral("Elegir de la &lista:"), groups_);
    else
        groups_->hide();
    form->addRow(QStringLiteral("&Alumnos (uno por línea; opcional):"), students_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    accept_ = buttons->button(QDialogButtonBox::Ok);
    accept_->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the first name is set, so opening the dialog does not run nameChanged;
    // checkName is called by hand below for the first note and button state.
    connect(name_, &QComboBox::currentTextChanged, this, &GroupDialog::nameChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    checkName(current.name);
    resize(520, 380);
}

int GroupDialog::knownIndex(const QString& name) const {
    // An empty or blank name is no group's, so it is not compared at all.
    if (name.simplified().isEmpty())
        return -1;
    for (int i = 0; i < known_.size(); ++i)
        if (session::sameGroupName(known_[i].name, name))
            return i;
    return -1;
}

void GroupDialog::checkName(const QString& name) {
    const QString shown = name.simplified();
    const int known = knownIndex(shown);
    // A group that already has its file keeps its name, whatever its length.
    const QString problem = known >= 0 ? QString() : session::groupNameProblem(shown);
    QString note = QStringLiteral("Hasta %1 caracteres.").arg(session::longestGroupName);
    // The note names the known group only when the typed form differs, as "grupo a" does from
    // "Grupo A"; the exact name gets just the length note.
    if (known >= 0 && known_[known].name != shown)
        note = (known < withSession_
                    ? QStringLiteral("Es el grupo «%1», que ya tiene sesión: se conserva su "
                                     "nombre, y sus alumnos se muestran debajo para corregirlos.")
                    : QStringLiteral("Es el grupo «%1» de la práctica: se conserva su nombre, y "
                                     "sus alumnos se muestran debajo para corregirlos."))
                   .arg(known_[known].name);
    nameNote_->setText(problem.isEmpty() ? note : problem);
    accept_->setEnabled(!shown.isEmpty() && problem.isEmpty());
}

void GroupDialog::nameChanged(const QString& name) {
    checkName(name);
    // A group that has a session brings its students along, once as its name is reached: what
    // is then typed in the box is an edit of them.
    const int known = knownIndex(name);
    // Leaving a name and coming back loads again: from "Grupo A" to a new "Grupo AB" sets
    // shownKnown_ to -1, and deleting the "B" replaces whatever the box then holds with the stored
    // students.
    if (known >= 0 && known != shownKnown_)
        students_->setPlainText(known_[known].students.join(QLatin1Char('\n')));
    shownKnown_ = known;
    // Without the blocker, selecting the row would call the list's handler, which would turn a
    // half-typed "grupo a" into "Grupo A" under the user's cursor. Row -1 clears the selection.
    const QSignalBlocker quiet(groups_);
    groups_->setCurrentRow(known);
}

// Blank lines are dropped and blanks within a line reduced to one. The history is left empty:
// LabSession::setGroup works it out from the group it holds.
session::Group GroupDialog::group() const {
    session::Group group;
    const int known = knownIndex(name_->currentText());
    group.name = known >= 0 ? known_[known].name : name_->currentText().simplified();
    for (const QString& line : students_->toPlainText().split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            group.students << line.simplified();
    return group;
}
