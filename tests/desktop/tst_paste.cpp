// A paste into any box of the windows, whatever the clipboard holds or when nothing owns it.
#include "common/plaintextbox.h"
#include "help/helpwindow.h"
#include "main/tracewindow.h"
#include "session/groupdialog.h"
#include "session/sessiontable.h"
#include "session/sessionwindow.h"
#include "study/studywindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTextBrowser>
#include <QtTest>
#include <functional>

namespace {

// What the clipboard is made to hold: nothing at all (no owner), or the data of an owner.
using Clipboard = std::function<QMimeData*()>;

// Builds clipboard data that offers `bytes` under the single type `format`. The caller gets an
// object without a parent; QClipboard::setMimeData() takes ownership of it, so a test must not
// delete it.
QMimeData* withData(const char* format, const QByteArray& bytes) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(format), bytes);
    return data;
}

// Control characters, bytes that are no UTF-8, an escape sequence, line ends.
const char binaryBytes[] = "\0\x01\x02\xff\xfe\x1b[2J\x7f\r\nLuis\tGil\x00\x08";
// The length is given because the bytes begin with a NUL: built from the pointer alone, the array
// would stop there and be empty. The 1 taken off is the NUL that ends the literal.
const QByteArray binary(binaryBytes, sizeof binaryBytes - 1);

} // namespace

class TestPaste : public WindowTest {
    Q_OBJECT

    QTemporaryDir data_;

    // Ctrl+V in `box`, then the box's text: the bound a line edit keeps, no control character
    // but the line end and the tab in a text box.
    static void pasteInto(QWidget* box, const char* name) {
        // Sent as a key press, so the paste goes through the box's own handling of the shortcut. A
        // spin box or a text browser matches neither cast below: for those, coming through the
        // paste is the whole check.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        if (auto* line = qobject_cast<QLineEdit*>(box))
            QVERIFY2(line->text().size() <= line->maxLength(), name);
        // A failed QVERIFY2 here returns from this helper alone. The failure is recorded under the
        // box's name, but the calling test goes on to its next box.
        if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
            const QString held = text->toPlainText();
            QVERIFY2(held.size() <= PlainTextBox::maximumLength, name);
            for (const QChar c : held)
                QVERIFY2(c == QLatin1Char('\n') || c == QLatin1Char('\t') ||
                             c.category() != QChar::Other_Control,
                         name);
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.filePath(QStringLiteral("datos")).toLocal8Bit());
    }

    void pasteIntoEveryBox_data() {
        // The column holds a function that makes the data, not the data: the clipboard takes
        // ownership of what it is given, and the 10 MB rows are built when their own row runs.
        QTest::addColumn<Clipboard>("clipboard");
        // What the students box holds after the paste over its "Ana", the caret at the start.
        QTest::addColumn<QString>("students");
        const QString ana = QStringLiteral("Ana");
        QTest::newRow("no owner") << Clipboard() << ana;
        QTest::newRow("an owner offering nothing")
            << Clipboard([] { return new QMimeData; }) << ana;
        // 10 << 20 is 10,485,760 characters, far beyond the box's limit. "Ana" already takes 3 of
        // the places, so the paste is cut to maximumLength - 3.
        QTest::newRow("10 MB of text on one line") << Clipboard([] {
            auto* data = new QMimeData;
            data->setText(QString(10 << 20, QLatin1Char('7')));
            return data;
        }) << QString(PlainTextBox::maximumLength - 3, QLatin1Char('7')) + ana;
        // Five bytes, 2,097,152 times, make 10 MB. CR LF becomes one line end, so a pasted line
        // takes 4 characters of the box, and the division gives the number of lines that fit
        // before "Ana".
        QTest::newRow("10 MB of lines ending in CR LF") << Clipboard([] {
            return withData("text/plain", QByteArray("Eva\r\n").repeated(2 << 20));
        }) << QStringLiteral("Eva\n").repeated((PlainTextBox::maximumLength - 3) / 4) + ana;
        QTest::newRow("binary data")
            << Clipboard([] { return withData("application/octet-stream", binary); }) << ana;
        // The bytes 0xFF and 0xFE each decode to U+FFFD, which is no control character and stays.
        // The NULs, the escape and the other controls go, CR LF becomes LF, and "[2J" remains as
        // plain text.
        QTest::newRow("binary data said to be text")
            << Clipboard([] { return withData("text/plain", binary); })
            << QStringLiteral("\ufffd\ufffd[2J\nLuis\tGil") + ana;
        QTest::newRow("an image") << Clipboard([] {
            auto* data = new QMimeData;
            data->setImageData(QImage(8, 8, QImage::Format_RGB32));
            return data;
        }) << ana;
    }
    void pasteIntoEveryBox() {
        QFETCH(Clipboard, clipboard);
        QFETCH(QString, students);
        QClipboard* board = QGuiApplication::clipboard();
        // The clipboard outlives a row, so it is emptied first; otherwise the row without an owner
        // would paste what the row before it left there.
        board->clear();
        if (clipboard)
            board->setMimeData(clipboard());
        // Makes sure that the platform really reports a null mimeData() in the row without an
        // owner, and only there.
        QCOMPARE(board->mimeData() == nullptr, !clipboard);

        openWindow();
        enterInputs();
        StudyWindow* study = StudyWindow::open(w);
        QVERIFY(study);
        for (const char* name : {"txtDesde", "txtHasta", "txtPaso"})
            pasteInto(control<QLineEdit>(*study, name), name);
        pasteInto(control<QSpinBox>(*study, "spnPuntos"), "spnPuntos");

        // The main window's boxes, the read-only one included, and its "Edición > Pegar".
        for (const char* name :
             {"TextPress", "TextNivel", "TextT1", "TextTamb", "TextPamb", "TextPambc"})
            pasteInto(control<QLineEdit>(*w, name), name);
        auto* edit = control<QMenu>(*w, "mnuEdicion");
        // The menu is not popped up here, so the signal is sent by hand; whatever is connected to
        // it runs before the action is triggered.
        emit edit->aboutToShow();
        control<QAction>(*w, "mnuPegar")->trigger();
        pasteInto(control<QLineEdit>(*w, "TextT1"), "Edición > Pegar");

        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        pasteInto(control<QLineEdit>(*w, "TextRota"), "TextRota");

        QFile trace(dir->file(QStringLiteral("traza.txt")));
        QVERIFY(trace.open(QIODevice::WriteOnly));
        trace.write("T2 = 33.59\n");
        trace.close();
        QCOMPARE(TraceWindow::showTrace(w, trace.fileName()), QString());
        pasteInto(control<QPlainTextEdit>(*w, "txtTraza"), "txtTraza");
        HelpWindow* help = HelpWindow::showPage(w);
        QVERIFY(help);
        pasteInto(help->findChild<QTextBrowser*>(), "the manual");

        // The session's cells that take a value: the note and a measured value.
        SessionWindow session;
        session.restoreFrom(QString());
        session.addRun(run::RunInput(), {40.0, 96.1, 98.12, 96.1, 35.5, 0.0123, 0.002});
        session.show();
        auto* table = control<QTableView>(session, "tblCorridas");
        for (const int column : {int(session::NoteColumn),
                                 session::quantityColumn(session::T5, session::Cell::Measured)}) {
            const QModelIndex cell = table->model()->index(0, column);
            table->setCurrentIndex(cell);
            table->edit(cell);
            // The open editor is a child of the table's viewport, where findChild() takes the
            // first line edit it meets. That is why each pass closes its editor before the next
            // cell is edited.
            auto* editor = table->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            pasteInto(editor, "a cell of the session");
            table->closePersistentEditor(cell);
            table->setCurrentIndex(QModelIndex());
        }

        GroupDialog group({}, {QStringLiteral("Grupo 1"), {QStringLiteral("Ana")}});
        group.show();
        pasteInto(control<QComboBox>(group, "cmbGrupo")->lineEdit(), "cmbGrupo");
        auto* names = control<QPlainTextEdit>(group, "txtAlumnos");
        // The caret decides where the pasted text lands: at the start it goes before "Ana", the
        // order that the `students` column expects.
        QTextCursor start = names->textCursor();
        start.movePosition(QTextCursor::Start);
        names->setTextCursor(start);
        pasteInto(names, "txtAlumnos");
        QCOMPARE(names->toPlainText(), students);
    }
};

QTEST_MAIN(TestPaste)
#include "tst_paste.moc"
