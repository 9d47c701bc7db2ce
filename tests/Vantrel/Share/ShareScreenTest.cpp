// The share screen and the select-text sheet, rendered: a preview of message rows fits its card, Share
// disables its button and writes a PNG of the image area's size that goes when the dialog or the
// screen closes, a completed share closes the screen, "Save image as…" writes where the user chose,
// the picture's content is laid out ahead and follows the card (a tap before it is ready still
// renders it whole), and the sheet's text is all selected on show and after each update.
#include "Platform/Reactive/Published.h"
#include "Styleguide/Appearance.h"
#include "Support/Await.h"
#include "Support/Frames.h"
#include "Support/HostileServer.h"
#include "Support/LineBreaks.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/MarkdownCodeFeeder.h"
#include "TVKMarkdown/Views/StyledTextDocument.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"
#include "Vantrel/UI/MessageRows/RemoteIconView.h"
#include "Vantrel/UI/Share/ConversationPreview.h"
#include "Vantrel/UI/Share/ItemGrab.h"
#include "Vantrel/UI/Share/SelectTextSheetModel.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QtMath>

using namespace Vantrel;
using Tarvik::Message;

namespace {

Message message(const QString &id, Message::Role role, const QString &text) {
    return Message(id, "c1", "g-" + id, role, Message::Markdown{text},
                   Tarvik::Instant::fromUnixSeconds(1'700'000'000), true, false, false, false,
                   Message::ModelType::qrm4);
}

QString longReply() {
    QString text = "Here is a **long** answer.\n\n";
    for (int i = 1; i <= 30; ++i)
        text += QStringLiteral("%1. A step of the plan that wraps over the width of the card.\n").arg(i);
    return text + "\n```python\nprint('done')\n```\n";
}

// A share screen in a window, over a model of its own.
struct Screen {
    QTemporaryDir folder;
    std::shared_ptr<TVKMarkdown::ImageLoader> images = std::make_shared<TVKMarkdown::ImageLoader>(
        TVKMarkdown::ImageLoader::Limits{}, folder.filePath("images"));
    Platform::Published<Tarvik::MessageList> messages;
    Platform::Published<std::optional<Tarvik::User>> user;
    ShareMessageViewModel model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> screen;

    explicit Screen(QList<Message> list)
        : messages(Tarvik::MessageList(list))
        , model({user.publisher(),
                 std::make_shared<Platform::ManualClock>(),
                 {folder.filePath("share"), {}},
                 ShareTargets([](const QUrl &) { return true; }),
                 [](auto &) {}},
                messages.publisher(), "a1") {
        TVKMarkdown::ImageLoader::provide(engine, images);
    }

    bool open() {
        window.resize(390, 844);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/ShareScreen.qml")));
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        screen.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}})));
        if (!screen) {
            qWarning() << component.errorString();
            return false;
        }
        screen->setParentItem(window.contentItem());
        screen->setSize(window.size());
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    QQuickItem *child(const char *name) const { return screen->findChild<QQuickItem *>(QLatin1String(name)); }
    // An item made by a repeater, which is the child of its visual parent only.
    static QQuickItem *drawn(QQuickItem *item, const QString &name) {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = drawn(child, name))
                return found;
        return nullptr;
    }
    ConversationPreview *cardPreview() const { return child("card")->findChild<ConversationPreview *>(); }
    // The content the picture is rendered from.
    QQuickItem *shot() const { return screen->property("shot").value<QQuickItem *>(); }
    ConversationPreview *shotPreview() const { return shot()->findChild<ConversationPreview *>(); }
    QString file() const { return folder.filePath("share/Screenshot.png"); }
};

// A plug-in's vector logo: one colour all over.
const QColor kLogoColor(0x1e, 0x90, 0xff);
const QByteArray kVectorLogo = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                               R"(<rect width="10" height="10" fill="#1e90ff"/></svg>)";

Message pluginAnswer(const QUrl &logo) {
    return Message("a1", "c1", "g-a1", Message::Role::assistant,
                   Tarvik::PluginOutput{"Weather Desk", logo, "Sunny, 21 °C"},
                   Tarvik::Instant::fromUnixSeconds(1'700'000'000), true, false, false, false,
                   Message::ModelType::qrm4);
}

QStringList shownContents(const ConversationPreview *preview) {
    QStringList contents;
    for (const QQuickItem *row : preview->rows())
        contents.append(row->property("displayContent").toString());
    return contents;
}

// The first table drawn under item: the item with the table's rows.
QQuickItem *tableIn(QQuickItem *item) {
    if (item->property("rowViews").isValid())
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = tableIn(child))
            return found;
    return nullptr;
}

// The pixels within area (in item units) that differ from the picture's top-left corner, its background.
int inkWithin(const QImage &image, const QRectF &area, qreal ratio) {
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toRect() & image.rect();
    const QRgb background = image.pixel(0, 0);
    int ink = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ink += image.pixel(x, y) != background;
    return ink;
}

} // namespace

class ShareScreenTest : public QObject {
    Q_OBJECT

    // Code in the replies is highlighted by a highlighter of the test's own, which ends before the
    // application (the process-wide one outlives it, with its script engine).
    std::unique_ptr<TVKMarkdown::DefaultCodeHighlighter> highlighter;

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        highlighter = std::make_unique<TVKMarkdown::DefaultCodeHighlighter>();
        TVKMarkdown::setCodeViewHighlighter(highlighter.get());
    }
    void cleanupTestCase() {
        TVKMarkdown::setCodeViewHighlighter(nullptr);
        highlighter.reset();
    }

    void previewOfMessageRowsFitsItsCard() {
        Screen s({message("u1", Message::Role::user, "Plan my week, please."),
                  message("a1", Message::Role::assistant, longReply())});
        QVERIFY(s.open());
        auto *preview = s.cardPreview();
        QVERIFY(preview);
        QTRY_COMPARE_WITH_TIMEOUT(preview->rows().size(), 2, TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(preview->contentHeight() > 0, TestSupport::eventWaitMs);
        // The long reply does not fit at full size: it is shrunk, and the stack lies within the card.
        QVERIFY(preview->contentScale() < 1);
        QVERIFY(preview->contentHeight() <= preview->height() + 0.5);
        for (QQuickItem *row : preview->rows()) {
            const QRectF inPreview = row->mapRectToItem(preview, QRectF(0, 0, row->width(), row->height()));
            QVERIFY(inPreview.top() >= -0.5 && inPreview.bottom() <= preview->height() + 0.5);
            QVERIFY(inPreview.right() <= preview->width() + 0.5);
        }
    }

    // A plug-in answer's header shows the plug-in's logo through the loader's logo path, so a vector
    // logo is drawn: in the conversation's row (made from the roles the message list gives it) and in
    // the share preview's row alike.
    void aPluginsVectorLogoShowsInTheHeader_data() {
        QTest::addColumn<bool>("inPreview");
        QTest::newRow("conversation row") << false;
        QTest::newRow("share preview row") << true;
    }
    void aPluginsVectorLogoShowsInTheHeader() {
        QFETCH(bool, inPreview);
        TestSupport::HostileServer server;
        server.answerWith(
            TestSupport::HostileReply::status(200, kVectorLogo, {{"Content-Type", "image/svg+xml"}}));
        // The backend on this device over http, as with the emulator: a logo from here may load.
        ServiceLinks::setBackendOrigin(server.url());
        const Message answer = pluginAnswer(server.url(QStringLiteral("/weather-desk/logo.svg")));
        Screen s({message("u1", Message::Role::user, "Weather in Oslo?"), answer});

        QQuickItem *row = nullptr;
        std::unique_ptr<QQuickItem> listRow;
        if (inPreview) {
            QVERIFY(s.open());
            QTRY_COMPARE_WITH_TIMEOUT(s.cardPreview()->rows().size(), 2, TestSupport::eventWaitMs);
            row = s.cardPreview()->rows().last();
        } else {
            QQmlComponent component(&s.engine, QUrl(QStringLiteral("qrc:/Vantrel/MessageRow.qml")));
            QVERIFY2(component.isReady(), qPrintable(component.errorString()));
            listRow.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
                {{QStringLiteral("messageId"), answer.id},
                 {QStringLiteral("authorRole"), Tarvik::rawValue(answer.role)},
                 {QStringLiteral("pluginName"), MessageDisplay::pluginName(answer)},
                 {QStringLiteral("pluginLogoUrl"), MessageDisplay::pluginLogoUrl(answer)},
                 {QStringLiteral("displayContent"), MessageDisplay::displayContent(answer).text}})));
            QVERIFY2(listRow, qPrintable(component.errorString()));
            s.window.resize(390, 300);
            listRow->setParentItem(s.window.contentItem());
            listRow->setWidth(s.window.width());
            s.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&s.window));
            row = listRow.get();
        }
        auto *logo = row->findChild<RemoteIconView *>(QStringLiteral("remoteIcon"));
        QVERIFY(logo && logo->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(logo->status(), RemoteIconView::Status::Loaded, TestSupport::eventWaitMs);

        // The logo is on screen, in its own colour, in the middle of its box.
        const qreal ratio = s.window.devicePixelRatio();
        const QPointF middle = logo->mapToScene(QPointF(logo->width() / 2, logo->height() / 2)) * ratio;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QColor drawn = s.window.grabWindow().pixelColor(middle.toPoint());
                return qAbs(drawn.red() - kLogoColor.red()) + qAbs(drawn.green() - kLogoColor.green()) +
                           qAbs(drawn.blue() - kLogoColor.blue()) <
                       24;
            }(),
            TestSupport::eventWaitMs);
    }

    void shareWritesThePictureAndItGoesWithTheDialog() {
        Screen s({message("u1", Message::Role::user, "Hello"),
                  message("a1", Message::Role::assistant, "Hi **there**.")});
        QVERIFY(s.open());
        auto *button = s.child("shareButton");
        auto *area = s.child("imageArea");
        QSignalSpy closing(s.screen.get(), SIGNAL(closeRequested()));

        // Share disables its button until the dialog is asked for; the file has the area's size at the
        // phone's scale of 3, whatever the window's pixel ratio, so its text can be read.
        QMetaObject::invokeMethod(button, "clicked");
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(s.model.sheet()->isShowing(), TestSupport::eventWaitMs);
        QVERIFY(button->isEnabled());
        const qreal scale = qMax<qreal>(3, s.window.devicePixelRatio());
        QCOMPARE(QImage(s.file()).size(), QSize(qCeil(area->width() * scale), qCeil(area->height() * scale)));

        // Closing the dialog removes the file and keeps the screen.
        s.model.closeDialog();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(s.file()), TestSupport::eventWaitMs);
        QCOMPARE(closing.count(), 0);

        // A completed share removes it too and closes the screen.
        QMetaObject::invokeMethod(button, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(s.model.sheet()->isShowing() && QFile::exists(s.file()),
                                 TestSupport::eventWaitMs);
        s.model.copyImage();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(s.file()), TestSupport::eventWaitMs);
        QCOMPARE(closing.count(), 1);

        // Closing the screen while the dialog is up removes it as well.
        QMetaObject::invokeMethod(button, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(s.model.sheet()->isShowing() && QFile::exists(s.file()),
                                 TestSupport::eventWaitMs);
        s.screen.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(s.file()), TestSupport::eventWaitMs);
        QVERIFY(!s.model.sheet()->isShowing());
    }

    // "Save image as…" writes the picture where the user chose, through the dialog's sheet, which fits
    // the window: it starts in Pictures with a name not taken there; a bare name lands in the folder
    // shown, a path where it points; a file there is replaced only once that is confirmed; a place
    // that cannot be written says so and leaves the dialog up, with nothing written.
    void saveImageAsWritesTheChosenFile_data() {
        QTest::addColumn<QString>("typed");    // empty: the suggestion; "<root>" stands for the test's folder
        QTest::addColumn<QString>("expected"); // the file written, the same way; empty: none
        QTest::addColumn<bool>("replace");     // the replace question comes and is confirmed
        QTest::newRow("the suggestion") << ""
                                        << "<root>/Pictures/Vantrel Screenshot 2.png" << false;
        QTest::newRow("a bare name") << "trip"
                                     << "<root>/Pictures/trip.png" << false;
        QTest::newRow("a full path") << "<root>/elsewhere/mine.png"
                                     << "<root>/elsewhere/mine.png" << false;
        QTest::newRow("a file that is there") << "Vantrel Screenshot.png"
                                              << "<root>/Pictures/Vantrel Screenshot.png" << true;
        QTest::newRow("a folder that is not there") << "<root>/missing/mine.png"
                                                    << "" << false;
    }
    void saveImageAsWritesTheChosenFile() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(bool, replace);
        Screen s({message("u1", Message::Role::user, "Hello"),
                  message("a1", Message::Role::assistant, "Hi **there**.")});
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QTemporaryDir root;
        // Emptied first: the rows share the test's home folder.
        QDir(pictures).removeRecursively();
        QVERIFY(QDir().mkpath(pictures) && QDir(root.path()).mkpath(QStringLiteral("elsewhere")));
        // The picture of the user's that the suggestion must not take.
        const QString earlier = pictures + QStringLiteral("/Vantrel Screenshot.png");
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("an earlier picture") > 0);
        file.close();
        const auto place = [&](QString text) {
            return text.replace(QStringLiteral("<root>/Pictures"), pictures)
                .replace(QStringLiteral("<root>"), root.path());
        };
        QVERIFY(s.open());
        QMetaObject::invokeMethod(s.child("shareButton"), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(s.model.sheet()->isShowing() && s.model.hasFile(), TestSupport::eventWaitMs);
        QQuickItem *dialog = s.child("shareDialog");
        QMetaObject::invokeMethod(Screen::drawn(dialog, QStringLiteral("saveAs")), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("choosingFile").toBool(), TestSupport::eventWaitMs);

        // The sheet lies within the window, in Pictures, with the free name selected but for ".png".
        QQuickItem *sheet = s.window.contentItem();
        QQuickItem *name = Screen::drawn(sheet, QStringLiteral("saveName"));
        QVERIFY(name);
        QTRY_VERIFY_WITH_TIMEOUT(name->hasActiveFocus(), TestSupport::eventWaitMs);
        const QRectF bounds = name->mapRectToScene(QRectF(0, 0, name->width(), name->height()));
        QVERIFY(QRectF(0, 0, s.window.width(), s.window.height()).contains(bounds));
        QVERIFY(bounds.width() > s.window.width() / 2);
        QCOMPARE(Screen::drawn(sheet, QStringLiteral("saveFolder"))->property("text").toString(), pictures);
        QCOMPARE(name->property("text").toString(), QStringLiteral("Vantrel Screenshot 2.png"));
        QCOMPARE(name->property("selectedText").toString(), QStringLiteral("Vantrel Screenshot 2"));

        if (!typed.isEmpty()) {
            QTest::keyClick(&s.window, Qt::Key_A, Qt::ControlModifier);
            for (const QChar character : place(typed))
                QTest::keyClick(&s.window, character.toLatin1());
        }
        QTest::keyClick(&s.window, Qt::Key_Return);
        if (replace) {
            QQuickItem *button = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((button = Screen::drawn(sheet, QStringLiteral("alertButton_Replace"))) &&
                                         button->isVisible(),
                                     TestSupport::eventWaitMs);
            QMetaObject::invokeMethod(button, "clicked");
        }

        if (expected.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(Screen::drawn(dialog, QStringLiteral("saveFailure"))->isVisible(),
                                     TestSupport::eventWaitMs);
            QVERIFY(s.model.sheet()->isShowing());
            QVERIFY(!QDir(root.filePath(QStringLiteral("missing"))).exists());
        } else {
            // A completed share: the dialog closes, and the chosen file holds the picture.
            QTRY_VERIFY_WITH_TIMEOUT(!s.model.sheet()->isShowing(), TestSupport::eventWaitMs);
            const QImage saved(place(expected));
            QVERIFY(!saved.isNull());
            QCOMPARE(saved.size(), s.model.image().size());
        }
        // What the user had is kept unless they chose to replace it.
        QCOMPARE(QImage(earlier).isNull(), !replace);
    }

    // The picture's scale: the window's pixel ratio or the minimum, whichever is larger, and smaller
    // only where the image would pass the cap of pixels.
    void pictureScale_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("a desktop's ratio") << QSizeF(390, 700) << 1.0 << 3.0;
        QTest::newRow("a finer screen") << QSizeF(390, 700) << 4.0 << 4.0;
        QTest::newRow("past the cap") << QSizeF(2048, 2048) << 1.0 << 2.0;
    }
    void pictureScale() {
        QFETCH(QSizeF, size);
        QFETCH(qreal, ratio);
        QFETCH(qreal, scale);
        QCOMPARE(ItemGrab::scaleFor(size, ratio, 3), scale);
    }

    // A picture of a reply with a table holds only what the view draws: along each of the table's
    // inner lines, the line's grey, the background and blends of the two. A pixel nothing
    // drew would keep whatever the memory held (black where it was cleared).
    void aTablesLinesArePicturedWithNothingUndrawn() {
        // A long reply, which the picture shrinks to fit: its lines lie between whole pixels.
        Screen s({message("u1", Message::Role::user, "A table, please."),
                  message("a1", Message::Role::assistant,
                          "| Day | Plan |\n|---|---|\n| Mon | rest |\n| Tue | run |\n| Wed | swim |\n\n" +
                              longReply())});
        QVERIFY(s.open());
        QTRY_VERIFY_WITH_TIMEOUT(s.shotPreview() && s.shotPreview()->isReady(), TestSupport::eventWaitMs);
        QVERIFY(s.shotPreview()->contentScale() < 1);
        QQuickItem *table = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(table = tableIn(s.shot()), TestSupport::eventWaitMs);
        QVERIFY(TestSupport::renderFrame(s.window));

        ItemGrab grab;
        grab.setProperty("minimumScale", 3);
        QSignalSpy grabbed(&grab, &ItemGrab::grabbed);
        QVERIFY(grab.grab(s.shot()));
        QVERIFY(grabbed.wait(TestSupport::eventWaitMs));
        const QImage picture = grabbed.first().first().value<QImage>();
        const qreal scale = picture.width() / s.shot()->width();
        QCOMPARE(s.shot()->scale(), 1.0); // given back as it was

        // The table has no background of its own in the picture: the card's shows through it.
        QCOMPARE(table->property("color").value<QColor>().alpha(), 0);
        const QColor background = picture.pixelColor(0, 0);
        const QColor line(QStringLiteral("grey")); // the table's lines
        const auto between = [](int value, int a, int b) {
            return value >= qMin(a, b) - 2 && value <= qMax(a, b) + 2;
        };
        auto *rowViews = table->property("rowViews").value<QQuickItem *>();
        QVERIFY(rowViews && rowViews->property("count").toInt() == 4);
        int checked = 0, undrawn = 0;
        for (int row = 0; row < 3; ++row) {
            QQuickItem *rowView = nullptr;
            QMetaObject::invokeMethod(rowViews, "itemAt", Q_RETURN_ARG(QQuickItem *, rowView),
                                      Q_ARG(int, row));
            QVERIFY(rowView);
            auto *innerLine = rowView->property("innerLine").value<QQuickItem *>();
            const QRectF onShot =
                innerLine->mapRectToItem(s.shot(), QRectF(0, 0, innerLine->width(), innerLine->height()));
            const QRect pixels = QRectF(onShot.topLeft() * scale, onShot.size() * scale).toAlignedRect();
            // Within the table's padding above and below the line, away from its ends and the text.
            for (int y = pixels.top() - 3; y <= pixels.bottom() + 3; ++y)
                for (int x = pixels.left() + 4; x <= pixels.right() - 4; ++x) {
                    const QColor drawn = picture.pixelColor(x, y);
                    ++checked;
                    undrawn +=
                        !(between(drawn.red(), line.red(), background.red()) &&
                          between(drawn.green(), line.green(), background.green()) &&
                          between(drawn.blue(), line.blue(), background.blue()) && drawn.alpha() == 255);
                }
        }
        QVERIFY(checked > 0);
        QCOMPARE(undrawn, 0);
    }

    void pictureIsLaidOutAheadAndFollowsTheCard() {
        Screen s({message("u1", Message::Role::user, "Plan my week, please."),
                  message("a1", Message::Role::assistant, "Monday: *rest*.")});
        QVERIFY(s.open());
        ConversationPreview *card = s.cardPreview();
        ConversationPreview *shot = s.shotPreview();
        QVERIFY(card && shot && card != shot);
        QTRY_VERIFY_WITH_TIMEOUT(shot->isReady(), TestSupport::eventWaitMs);
        QCOMPARE(shownContents(shot), shownContents(card));
        QCOMPARE(s.shot()->size(), s.child("imageArea")->size());

        // A change of the card: the card takes it at once, the picture's content row by row.
        QSignalSpy changed(&s.model, &ShareMessageViewModel::messagesChanged);
        s.messages.set(Tarvik::MessageList({message("u1", Message::Role::user, "Plan my week, please."),
                                            message("a1", Message::Role::assistant, longReply())}));
        QVERIFY(changed.wait(TestSupport::eventWaitMs));
        QCOMPARE(shownContents(card), QStringList({"Plan my week, please.", longReply()}));
        QVERIFY(!shot->isReady());
        QVERIFY(shot->rows().size() < 2);
        QTRY_VERIFY_WITH_TIMEOUT(shot->isReady(), TestSupport::eventWaitMs);
        QCOMPARE(shownContents(shot), shownContents(card));
        QVERIFY(shot->contentScale() < 1);

        // So does a new user: the rows are filled again with the user's name.
        Tarvik::User user;
        user.givenName = "Ada";
        QSignalSpy userChanged(&s.model, &ShareMessageViewModel::currentUserChanged);
        s.user.set(user);
        QVERIFY(userChanged.wait(TestSupport::eventWaitMs));
        QVERIFY(!shot->isReady());
        QTRY_VERIFY_WITH_TIMEOUT(shot->isReady(), TestSupport::eventWaitMs);
        QCOMPARE(shot->rows().first()->property("userName").toString(), QStringLiteral("Ada"));
    }

    void aTapBeforeThePictureIsReadyRendersItWhole() {
        Screen s({message("u1", Message::Role::user, "Hello"),
                  message("a1", Message::Role::assistant, "Hi **there**.")});
        QVERIFY(s.open());
        ConversationPreview *shot = s.shotPreview();
        QTRY_VERIFY_WITH_TIMEOUT(shot->isReady(), TestSupport::eventWaitMs);

        QSignalSpy changed(&s.model, &ShareMessageViewModel::messagesChanged);
        s.messages.set(Tarvik::MessageList({message("u1", Message::Role::user, "Hello"),
                                            message("a1", Message::Role::assistant, longReply())}));
        QVERIFY(changed.wait(TestSupport::eventWaitMs));
        QVERIFY(!shot->isReady());
        QMetaObject::invokeMethod(s.child("shareButton"), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(s.model.sheet()->isShowing(), TestSupport::eventWaitMs);
        QCOMPARE(shownContents(shot), QStringList({"Hello", longReply()}));
        // Drawn rows lie in the picture's preview, though the window never shows them.
        const QImage picture(s.file());
        const QRectF previewArea = shot->mapRectToItem(s.shot(), QRectF(0, 0, shot->width(), shot->height()));
        QVERIFY(inkWithin(picture, previewArea, qMax<qreal>(3, s.window.devicePixelRatio())) > 1000);
    }

    // The screen closes while its picture still waits for the window's next frame: the window then
    // closes too, or renders on. Either way the waiting grab ends without a trace (the leak check at
    // exit sees one left behind) and nothing reaches the model any more.
    void closingWhileThePictureWaitsForItsFrame_data() {
        QTest::addColumn<bool>("windowCloses");
        QTest::newRow("window closes") << true;
        QTest::newRow("window renders on") << false;
    }
    void closingWhileThePictureWaitsForItsFrame() {
        QFETCH(bool, windowCloses);
        Screen s({message("u1", Message::Role::user, "Hello"),
                  message("a1", Message::Role::assistant, "Hi **there**.")});
        QVERIFY(s.open());
        QTRY_VERIFY_WITH_TIMEOUT(s.shotPreview()->isReady(), TestSupport::eventWaitMs);
        QSignalSpy written(&s.model, &ShareMessageViewModel::sharedChanged);
        s.model.share();
        QVERIFY(QMetaObject::invokeMethod(s.screen.get(), "renderShot"));
        s.screen.reset();
        // The frame the picture waited for is rendered (or never comes), then what it would have
        // started is given its turns.
        if (windowCloses)
            s.window.close();
        else
            QVERIFY(TestSupport::renderFrame(s.window));
        TestSupport::drainEvents();
        QCOMPARE(written.count(), 0);
        QVERIFY(!QFile::exists(s.file()));
    }

    // The sheet selects the message's text as its items show it, and the keyboard copies that; a run
    // without a break opportunity (a base64 string) is copied as it was written.
    void selectTextSheetSelectsEverything_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("selected");
        QTest::newRow("paragraph and table")
            << QStringLiteral("First *paragraph*.\n\n| A | B |\n|---|---|\n| 1 | 2 |\n")
            << QStringLiteral("First paragraph.\n\nA\tB\n1\t2");
        QString run;
        for (int i = 0; run.size() < 3000; ++i)
            run += QStringLiteral("Zm9vYmFy%1").arg(i, 4, 10, QLatin1Char('0'));
        QTest::newRow("unbroken run") << run << run;
        const QString ownBreak = run + QChar(0x200B) + run;
        QTest::newRow("unbroken run with a zero-width space of its own") << ownBreak << ownBreak;
    }
    void selectTextSheetSelectsEverything() {
        QFETCH(QString, markdown);
        QFETCH(QString, selected);
        SelectTextSheetModel model(SelectTextSheetModel::MessageSource{
            "m1", {TVKMarkdown::MarkdownContent::Kind::Markdown, markdown}});
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(390, 600);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/SelectTextSheet.qml")));
        std::unique_ptr<QQuickItem> sheet(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}})));
        QVERIFY2(sheet, qPrintable(component.errorString()));
        sheet->setParentItem(window.contentItem());
        sheet->setSize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *edit = sheet->findChild<QQuickItem *>(QStringLiteral("selectableText"));
        QVERIFY(edit);
        // A long run shows with break opportunities of its own, so the view lays it out without
        // reading ahead to the run's end at each line.
        const QString shown =
            edit->property("textDocument").value<QQuickTextDocument *>()->textDocument()->toRawText();
        QVERIFY2(TestSupport::longestUnbroken(shown) <= TVKMarkdown::kLongRunLength + 1,
                 qPrintable(QString::number(TestSupport::longestUnbroken(shown))));
        QCOMPARE(edit->property("selectionStart").toInt(), 0);
        QCOMPARE(edit->property("selectionEnd").toInt(), shown.size());
        QCOMPARE(edit->property("readOnly").toBool(), true);
        // The keyboard copies what shows selected as the text's own characters, before any click into
        // the text.
        QVERIFY(edit->hasActiveFocus());
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text().replace(QChar::ParagraphSeparator, '\n'), selected);
        // And so does a selection inside a long run, past zero-width spaces of the view's own.
        if (shown.size() > 2500) {
            QVERIFY(QMetaObject::invokeMethod(edit, "select", Q_ARG(int, 2000), Q_ARG(int, 2500)));
            QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), shown.mid(2000, 500).remove(QChar(0x200B)));
        }

        model.setSource(SelectTextSheetModel::MessageSource{
            "m1", {TVKMarkdown::MarkdownContent::Kind::PlainText, "Now *this*"}});
        QCOMPARE(edit->property("selectedText").toString(), QStringLiteral("Now *this*"));
    }
};

VANTREL_GUI_TEST_CLASS(ShareScreenTest)
#include "ShareScreenTest.moc"
