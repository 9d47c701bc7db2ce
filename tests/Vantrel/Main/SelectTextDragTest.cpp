// The select-text sheet over a chat on the main screen, opened as the user opens it and dragged with
// the mouse on a display that keeps a selection of its own (X11's primary, which a middle click
// pastes): the drag selects the stretch from press to release, and the primary selection gets that
// stretch as the reply's own characters, at phone and desktop sizes, whatever lies behind the sheet.
#include "RenderedMainScreen.h"
#include "Support/Await.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QTextDocument>

using namespace MainTest;
using TarvikTest::drainEvents;

namespace {

// Paragraphs enough to let the chat behind the sheet scroll at either size.
QString lighthouseParagraphs() {
    QStringList paragraphs;
    for (int i = 1; i <= 30; ++i)
        paragraphs << QStringLiteral("Paragraph %1: the keeper walked up the stone stairs of the tower to "
                                     "light the lamp for the ships on the stormy coast.")
                          .arg(i);
    return paragraphs.join(QStringLiteral("\n\n"));
}

// A run without a break opportunity (a base64 string), which the sheet shows with zero-width spaces of
// its own.
QString unbrokenRun() {
    QString run;
    for (int i = 0; run.size() < 6000; ++i)
        run += QStringLiteral("Zm9vYmFy%1").arg(i, 4, 10, QLatin1Char('0'));
    return run;
}

// The shown entry of an open menu that reads `text`, among the items drawn in `root`.
QQuickItem *menuEntry(QQuickItem *root, const QString &text) {
    if (root->objectName() == QLatin1String("menuEntry") && root->isVisible() &&
        root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = menuEntry(child, text))
            return found;
    return nullptr;
}

// The main screen with a chat of one reply, its Select Text sheet open.
struct SheetOverChat {
    RenderedMainScreen s;
    QQuickItem *edit = nullptr;

    bool open(QSize size, const QString &reply) {
        auto coordinator = s.f.provider->coordinator(TarvikTest::newConversation(QStringLiteral("C-1")));
        TarvikTest::reply(s.f, *coordinator, QStringLiteral("Tell me about the lighthouse"),
                          {TarvikTest::line(QStringLiteral("R-1"), QStringLiteral("A-1"),
                                            QStringLiteral("assistant"), reply)});
        s.f.context->setCurrentCoordinator(coordinator);
        if (!s.open(size))
            return false;
        drainEvents();
        // A right click on the reply, then Select Text in its menu.
        QTest::mouseClick(&s.window, Qt::RightButton, {}, QPoint(size.width() / 2, size.height() / 2));
        QQuickItem *entry = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (entry = menuEntry(s.window.contentItem(), QStringLiteral("Select Text"))); },
                TestSupport::eventWaitMs))
            return false;
        s.click(entry);
        if (!QTest::qWaitFor([this] { return s.isOpen(QStringLiteral("selectTextSheet")); },
                             TestSupport::eventWaitMs))
            return false;
        edit = s.item(QStringLiteral("selectableText"));
        return edit != nullptr;
    }
    QString shown() const {
        return edit->property("textDocument").value<QQuickTextDocument *>()->textDocument()->toRawText();
    }
    // The window point in the middle of the cursor's place before the character at `position`.
    QPoint at(int position) const {
        QRectF rect;
        QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                                  Q_ARG(int, position));
        return edit->mapToScene(rect.center()).toPoint();
    }
    // Presses at `from`, moves to `to` in steps as a hand does, and lets go there.
    void drag(int from, int to) {
        const QPoint start = at(from);
        const QPoint end = at(to);
        QTest::mousePress(&s.window, Qt::LeftButton, {}, start);
        constexpr int steps = 10;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(&s.window, start + (end - start) * i / steps, 16);
        QTest::mouseRelease(&s.window, Qt::LeftButton, {}, end, 16);
    }
};

} // namespace

class SelectTextDragTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("the platform keeps no selection of its own");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    void aDragSelectsAndFillsThePrimarySelection_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (const QSize size : {QSize(390, 844), QSize(1280, 860)}) {
            const int width = size.width();
            QTest::addRow("%d, within a line", width) << size << lighthouseParagraphs() << 13 << 30;
            QTest::addRow("%d, down over lines", width) << size << lighthouseParagraphs() << 13 << 300;
            QTest::addRow("%d, up over lines", width) << size << lighthouseParagraphs() << 300 << 13;
            // Into the run's zero-width spaces, which begin after its first 1024 characters.
            QTest::addRow("%d, down an unbroken run", width) << size << unbrokenRun() << 960 << 1100;
        }
    }
    void aDragSelectsAndFillsThePrimarySelection() {
        QFETCH(QSize, size);
        QFETCH(QString, reply);
        QFETCH(int, from);
        QFETCH(int, to);
        SheetOverChat chat;
        QVERIFY(chat.open(size, reply));
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before the drag"), QClipboard::Selection);

        chat.drag(from, to);
        drainEvents();
        // The text's own characters, as a paste shows them: a zero-width space of the view's own lies
        // where the cursor stands on either side of it, so the selection's ends are compared without them.
        const int start = std::min(from, to);
        const QString dragged = chat.shown()
                                    .mid(start, std::abs(to - from))
                                    .remove(QChar(0x200B))
                                    .replace(QChar::ParagraphSeparator, '\n');
        QCOMPARE(clipboard->text(QClipboard::Selection), dragged);
        QCOMPARE(chat.edit->property("selectedText").toString().remove(QChar(0x200B)), dragged);
    }
};

VANTREL_GUI_TEST_CLASS(SelectTextDragTest)
#include "SelectTextDragTest.moc"
