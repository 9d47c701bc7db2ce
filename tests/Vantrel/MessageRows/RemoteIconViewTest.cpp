// The header's remote picture: a new URL clears the picture at once, a load that ends after the row
// moved on to another picture is dropped (a pooled row never shows its previous message's picture),
// the picture goes out without the session's cookies or token, and a corner radius cuts its corners.
#include "Vantrel/UI/MessageRows/RemoteIconView.h"
#include "Support/Await.h"
#include "Support/HostileServer.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/ImageLoader.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>

using TestSupport::HostileReply;
using TestSupport::HostileServer;

namespace {

QByteArray png(const QColor &color) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

HostileReply picture(const QColor &color, std::chrono::milliseconds delay = {}) {
    const QByteArray body = png(color);
    return HostileReply::raw({HostileReply::head(200, {{"Content-Type", "image/png"},
                                                       {"Content-Length", QByteArray::number(body.size())}}),
                              body},
                             delay);
}

} // namespace

class RemoteIconViewTest : public QObject {
    Q_OBJECT

private slots:
    void aLateLoadOfAnEarlierPictureIsDropped() {
        HostileServer server;
        server.answerWith([](const TestSupport::ReceivedRequest &request) {
            return request.path == "/slow.png" ? picture(Qt::red, std::chrono::milliseconds(400))
                                               : picture(Qt::blue);
        });
        TVKMarkdown::ImageLoader loader;
        Vantrel::RemoteIconView view;
        view.setLoader(&loader);

        view.setUrl(server.url(QStringLiteral("/slow.png")));
        view.setUrl(server.url(QStringLiteral("/fast.png")));
        QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), TestSupport::eventWaitMs);
        QCOMPARE(view.image().pixelColor(0, 0), QColor(Qt::blue));
        // The slow answer arrives and is not shown: it is sent 400 ms after its request on a real
        // timer, and a dropped answer says nothing, so a real while passes for it.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, TestSupport::eventWaitMs);
        QTest::qWait(600);
        QCOMPARE(view.image().pixelColor(0, 0), QColor(Qt::blue));

        for (const auto &request : server.requests())
            for (const auto &[name, value] : request.headers)
                QVERIFY2(name.toLower() != "authorization" && name.toLower() != "cookie", name.constData());
    }

    void aNewUrlClearsThePictureAtOnce() {
        HostileServer server;
        server.answerWith([](const TestSupport::ReceivedRequest &request) {
            return request.path == "/slow.png" ? picture(Qt::red, std::chrono::milliseconds(300))
                                               : picture(Qt::blue);
        });
        TVKMarkdown::ImageLoader loader;
        Vantrel::RemoteIconView view;
        view.setLoader(&loader);
        view.setUrl(server.url(QStringLiteral("/first.png")));
        QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), TestSupport::eventWaitMs);

        view.setUrl(server.url(QStringLiteral("/slow.png")));
        QVERIFY(!view.isLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), TestSupport::eventWaitMs);
        QCOMPARE(view.image().pixelColor(0, 0), QColor(Qt::red));

        view.setUrl(QUrl());
        QVERIFY(!view.isLoaded());
    }

    // The background's shape is a circle for a user's picture (Qt Quick clips to rectangles only).
    void aCornerRadiusCutsThePicturesCorners_data() {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QColor>("corner");
        QTest::newRow("square") << 0.0 << QColor(Qt::blue);
        QTest::newRow("circle") << 10.0 << QColor(Qt::transparent);
    }
    void aCornerRadiusCutsThePicturesCorners() {
        QFETCH(qreal, radius);
        QFETCH(QColor, corner);
        HostileServer server;
        server.answerWith(picture(Qt::blue));
        TVKMarkdown::ImageLoader loader;
        Vantrel::RemoteIconView view;
        view.setLoader(&loader);
        view.setSize(QSizeF(20, 20));
        view.setCornerRadius(radius);
        view.setUrl(server.url(QStringLiteral("/me.png")));
        QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), TestSupport::eventWaitMs);

        QImage drawn(20, 20, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        view.paint(&painter);
        painter.end();
        QCOMPARE(drawn.pixelColor(10, 10), QColor(Qt::blue));
        QCOMPARE(drawn.pixelColor(0, 0), corner);
        QCOMPARE(drawn.pixelColor(19, 19), corner);
    }
};

VANTREL_GUI_TEST_CLASS(RemoteIconViewTest)
#include "RemoteIconViewTest.moc"
