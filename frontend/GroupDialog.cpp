/*
 * Asks which group a session belongs to and who its students are, and allows acceptance only of a
 * usable name. The constructor builds the boxes and checks the starting name; after that each
 * change of the name runs through nameChanged, which rechecks it and may refill the students from
 * known_. The caller reads the answer with group(), which tidies the text as it is read.
 */
#include "GroupDialog.h"

#include "plaintextbox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GroupDialog::GroupDialog(const QList<session::Group>& known, const session::Group& current,
                         QWidget* parent)
    : QDialog(parent), known_(known) {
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
    // Text confirmed with Enter stays out of the drop-down list, which holds just the groups
    // passed in.
    name_->setInsertPolicy(QComboBox::NoInsert);
    for (const session::Group& group : known)
        name_->addItem(group.name);
    name_->setCurrentText(current.name);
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
    form->addRow(QStringLiteral("&Alumnos (uno por línea; opcional):"), students_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    accept_ = buttons->button(QDialogButtonBox::Ok);
    accept_->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the name is filled in: adding the first item already changes the
    // current text, and nameChanged needs the note, the students' box and the button to exist. It
    // also keeps current.students from being overwritten here.
    connect(name_, &QComboBox::currentTextChanged, this, &GroupDialog::nameChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    checkName(current.name);
    resize(480, 300);
}

void GroupDialog::checkName(const QString& name) {
    // Checked in the form group() returns: "  Grupo   3 " counts as "Grupo 3".
    const QString shown = name.simplified();
    // A group that already has its file keeps its name, whatever its length.
    bool known = false;
    for (const session::Group& group : known_)
        known = known || group.name == shown;
    const QString problem = known ? QString() : session::groupNameProblem(shown);
    nameNote_->setText(problem.isEmpty()
                           ? QStringLiteral("Hasta %1 caracteres.").arg(session::longestGroupName)
                           : problem);
    // An empty name is tested separately, so Aceptar stays off for it whatever groupNameProblem
    // answers.
    accept_->setEnabled(!shown.isEmpty() && problem.isEmpty());
}

// A name that matches no known group leaves the students' box as it is.
void GroupDialog::nameChanged(const QString& name) {
    checkName(name);
    // A group that has a session brings its students along.
    for (const session::Group& group : known_)
        if (group.name == name.trimmed())
            students_->setPlainText(group.students.join(QLatin1Char('\n')));
}

// Blank lines are dropped and inner blanks collapsed: the lines "  A   B ", "" and "C" give two
// students, "A B" and "C".
session::Group GroupDialog::group() const {
    session::Group group;
    group.name = name_->currentText().simplified();
    for (const QString& line : students_->toPlainText().split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            group.students << line.simplified();
    return group;
}
