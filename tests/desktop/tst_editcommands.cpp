/*
 * Checks the edit commands copy, cut and paste over three text boxes: which box a command acts on,
 * what reaches the clipboard, and what is left in the boxes. The tests build their own Window, set
 * selections in it, call the command and compare the texts of its boxes. The system clipboard is
 * the one state they share, so init() puts a known text there before each test. A separate test
 * covers the filter that lets a box keep its selection when the focus moves, on which choosing the
 * target after a click elsewhere depends.
 */
#include "main/editcommands.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A window with the three boxes of the edit commands and one box that takes no part.
struct Window {
    // Declared before the boxes because their initialisers take its address. As their parent it
    // also deletes them, so the raw pointers below need no cleanup.
    QWidget widget;
    QLineEdit* press = new QLineEdit(QStringLiteral("15.5"), &widget);
    QLineEdit* nivel = new QLineEdit(QStringLiteral("42"), &widget);
    QLineEdit* t1 = new QLineEdit(QStringLiteral("25"), &widget);
    QLineEdit* tamb = new QLineEdit(QStringLiteral("700"), &widget);
    // Built from the three pointers above, so it must stay declared after them. The box tamb is
    // left out on purpose: a selection there must not make it a target.
    EditBoxes boxes{press, nivel, t1};

    Window() {
        auto* layout = new QVBoxLayout(&widget);
        for (QLineEdit* box : {press, nivel, t1, tamb})
            layout->addWidget(box);
    }
    QStringList texts() const { return {press->text(), nivel->text(), t1->text(), tamb->text()}; }
};

QClipboard* clipboard() {
    return QGuiApplication::clipboard();
}

} // namespace

class TestEditCommands : public QObject {
    Q_OBJECT
private slots:
    // A known text that no row expects: when nothing is selected, the copy check can then tell a
    // clipboard that was emptied from one left alone.
    void init() { clipboard()->setText(QStringLiteral("antes")); }

    // Which box a command acts on, with selections in several boxes (start, length per box;
    // -1 for no selection).
    void precedence_data() {
        // Two numbers per box: box i has its start at index 2 * i and its length at 2 * i + 1, so
        // the selection of t1 is at 4 and 5.
        QTest::addColumn<QList<int>>("selections"); // press, nivel, t1, tamb
        QTest::addColumn<int>("target");            // index into press, nivel, t1
        QTest::addColumn<QString>("selected");
        QTest::newRow("all three") << QList<int>{0, 2, 0, 1, 0, 1, -1, -1} << 0 << "15";
        QTest::newRow("TextNivel and TextT1") << QList<int>{-1, -1, 1, 1, 0, 2, -1, -1} << 1 << "2";
        QTest::newRow("TextPress and TextT1")
            << QList<int>{1, 3, -1, -1, 0, 1, -1, -1} << 0 << "5.5";
        QTest::newRow("TextT1 only") << QList<int>{-1, -1, -1, -1, 0, 2, -1, -1} << 2 << "25";
        QTest::newRow("none") << QList<int>{-1, -1, -1, -1, -1, -1, -1, -1} << 2 << "";
        QTest::newRow("other box only") << QList<int>{-1, -1, -1, -1, -1, -1, 0, 3} << 2 << "";
    }
    void precedence() {
        QFETCH(QList<int>, selections);
        QFETCH(int, target);
        QFETCH(QString, selected);
        const QStringList before = {"15.5", "42", "25", "700"};

        auto select = [&selections](Window& w) {
            const QList<QLineEdit*> all = {w.press, w.nivel, w.t1, w.tamb};
            for (int i = 0; i < all.size(); ++i) {
                // Puts the caret at the end, with nothing selected, in boxes whose start is -1.
                all[i]->setCursorPosition(all[i]->text().size());
                if (selections[2 * i] >= 0)
                    all[i]->setSelection(selections[2 * i], selections[2 * i + 1]);
            }
        };

        // Copy: the selected text of the target, no box changed.
        {
            Window w;
            select(w);
            const QList<QLineEdit*> three = {w.press, w.nivel, w.t1};
            QCOMPARE(editTarget(w.boxes), three[target]);
            // The menu must offer copy and cut exactly when the target has a selection; with none,
            // the target is still t1 but both are off.
            const EditMenuState state = editMenuState(w.boxes);
            QCOMPARE(state.copy, !selected.isEmpty());
            QCOMPARE(state.cut, !selected.isEmpty());
            copyText(w.boxes);
            QCOMPARE(clipboard()->text(), selected);
            QCOMPARE(w.texts(), before);
        }
        // Cut: the same text, taken out of the target only.
        {
            Window w;
            select(w);
            cutText(w.boxes);
            QCOMPARE(clipboard()->text(), selected);
            // Worked out from the table, not read from the box. In the row "all three", taking 2
            // characters from 0 out of "15.5" leaves ".5", and the selections in the other two
            // boxes stay as they were.
            QStringList after = before;
            if (!selected.isEmpty())
                after[target].remove(selections[2 * target], selections[2 * target + 1]);
            QCOMPARE(w.texts(), after);
        }
        // Paste: replaces the target's selection, or goes in at TextT1's caret.
        {
            Window w;
            select(w);
            // Moving the caret drops any selection in t1, so the next lines set it again. In the
            // rows without a selection the caret stays between "2" and "5", where the pasted "9"
            // gives "295".
            w.t1->setCursorPosition(1);
            if (selections[4] >= 0)
                w.t1->setSelection(selections[4], selections[5]);
            clipboard()->setText(QStringLiteral("9"));
            pasteText(w.boxes);
            QStringList after = before;
            if (!selected.isEmpty())
                after[target].replace(selections[2 * target], selections[2 * target + 1], "9");
            else
                after[2] = QStringLiteral("295");
            QCOMPARE(w.texts(), after);
        }
    }

    void pasteIgnoresTheKeystrokeFilterAndSignalsTheChange() {
        Window w;
        // The validator would refuse the comma and the letters if they were typed, so the pasted
        // text can only arrive whole if the command goes round it.
        w.nivel->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), w.nivel));
        w.nivel->selectAll();
        QSignalSpy changed(w.nivel, &QLineEdit::textChanged);
        clipboard()->setText(QStringLiteral("1,5e-x"));
        pasteText(w.boxes);
        QCOMPARE(w.nivel->text(), QStringLiteral("1,5e-x"));
        // One signal for the whole replacement: clearing the box first and inserting afterwards
        // would give two and show listeners an empty value in between.
        QCOMPARE(changed.count(), 1);
        QVERIFY(w.nivel->validator()); // the filter stays for typing
    }

    void pasteStateFollowsTheClipboard() {
        Window w;
        QVERIFY(editMenuState(w.boxes).paste);
        clipboard()->clear();
        QVERIFY(!editMenuState(w.boxes).paste);
        auto* image = new QMimeData;
        image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
        // The clipboard takes ownership of the data, so the test must not delete it.
        clipboard()->setMimeData(image);
        QVERIFY(!editMenuState(w.boxes).paste);

        // A clipboard without text: "Pegar" changes nothing.
        w.t1->selectAll();
        // The whole of t1 is selected here; a paste that took the missing text for an empty one
        // would erase "25".
        pasteText(w.boxes);
        QCOMPARE(w.t1->text(), QStringLiteral("25"));
    }

    void selectionSurvivesFocusChange() {
        Window w;
        // A local with a parent: it must be declared after w, so that it is destroyed first and
        // leaves the window's children before the window deletes them.
        QLineEdit plain(QStringLiteral("plain"), &w.widget);
        w.widget.layout()->addWidget(&plain);
        keepSelectionOnFocusOut(w.nivel);
        w.widget.show();
        // Focus changes reach the boxes only in an active window, so the steps below wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));

        w.nivel->setFocus(Qt::OtherFocusReason);
        // Start 2 with length -2 selects "42" backwards and leaves the caret at 0. The later check
        // of the caret shows that the direction of the selection is kept too, not just its text.
        w.nivel->setSelection(2, -2); // caret at the start of the selection
        QTest::mouseClick(w.tamb, Qt::LeftButton);
        QVERIFY(w.tamb->hasFocus());
        QCOMPARE(w.nivel->selectedText(), QStringLiteral("42"));
        QCOMPARE(w.nivel->cursorPosition(), 0);
        QCOMPARE(editTarget(w.boxes), w.nivel);

        w.nivel->setFocus(Qt::OtherFocusReason);
        // The opposite direction: start 0 with length 1 leaves the caret at 1.
        w.nivel->setSelection(0, 1);
        w.press->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.nivel->selectedText(), QStringLiteral("4"));
        QCOMPARE(w.nivel->cursorPosition(), 1);

        // A box without the filter drops its selection, as Qt does by default.
        plain.setFocus(Qt::OtherFocusReason);
        plain.selectAll();
        w.press->setFocus(Qt::TabFocusReason);
        QVERIFY(!plain.hasSelectedText());
    }
};

QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
