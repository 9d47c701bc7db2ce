// Inline images in a real TextEdit: an image:// source is answered by the QML engine's image
// provider and drawn at the line's size, its width following the image's aspect, and a link on it
// works like linked text.
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/StyledTextDocument.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickView>

using namespace TVKMarkdown;

namespace {

// Answers "square" with a red 40 × 40 image and "wide" with a red 80 × 40 one, and records what it
// was asked for.
class SolidProvider : public QQuickImageProvider {
public:
    SolidProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &) override {
        requested << id;
        QImage image(id == QLatin1String("wide") ? QSize(80, 40) : QSize(40, 40), QImage::Format_ARGB32);
        image.fill(Qt::red);
        if (size)
            *size = image.size();
        return image;
    }
    QStringList requested;
};

// The bounds of the red pixels of a picture.
QRect redBounds(const QImage &image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

class InlineImageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void drawnAtTheLineSize_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("drawn");
        // A 17 px font has a cap height of about 13: the image is 17 high.
        QTest::newRow("square") << "square" << QSize(17, 17);
        QTest::newRow("wide") << "wide" << QSize(34, 17);
    }
    void drawnAtTheLineSize() {
        QFETCH(QString, id);
        QFETCH(QSize, drawn);
        auto *provider = new SolidProvider; // the engine owns it
        QQuickView view;
        view.engine()->addImageProvider(QStringLiteral("tests"), provider);
        view.setColor(Qt::white);
        view.resize(300, 60);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nTextEdit { width: 300; readOnly: true; font.pixelSize: 17 }",
                          QUrl());
        std::unique_ptr<QQuickItem> edit(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(edit, qPrintable(component.errorString()));
        edit->setParentItem(view.contentItem());

        TextAttributes cited;
        cited.inlineImage = InlineImage{QUrl(QStringLiteral("image://tests/") + id), QStringLiteral("3")};
        cited.link = QUrl(QStringLiteral("https://example.test/source"));
        StyledText text(u"Cited ", TextAttributes{});
        text.append(u"\uFFFC", std::make_shared<const TextAttributes>(cited));
        text.append(u" here.", std::make_shared<const TextAttributes>());
        auto *document = edit->property("textDocument").value<QQuickTextDocument *>();
        writeStyledText(*document->textDocument(), {}, text, LinkLook{Qt::blue, std::nullopt});

        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect image = redBounds(view.grabWindow());
        QCOMPARE(image.size(), drawn);
        QCOMPARE(provider->requested, QStringList{id});
        // Within the one text line, after "Cited ".
        QVERIFY2(image.top() >= 0 && image.bottom() < edit->height(), qPrintable(QDebug::toString(image)));
        QVERIFY(image.left() > 20);
        QString link;
        QVERIFY(QMetaObject::invokeMethod(edit.get(), "linkAt", Q_RETURN_ARG(QString, link),
                                          Q_ARG(qreal, image.center().x()),
                                          Q_ARG(qreal, image.center().y())));
        QCOMPARE(link, QStringLiteral("https://example.test/source"));
    }
};

VANTREL_GUI_TEST_CLASS(InlineImageTest)
#include "InlineImageTest.moc"
