// A reply's image shared from its menu: "Share" opens the share dialog over the view's window with
// the image written to the share folder, and closing the dialog takes the dialog and the file away.
#include "Vantrel/UI/Share/ImageShare.h"
#include "Emulator/LogoImages.h"
#include "Emulator/Server.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/MarkdownImageView.h"
#include "TVKMarkdown/Views/MarkdownItemActions.h"

#include <QBuffer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace Vantrel;

namespace {

// The fill is opaque and the format RGB32, so nothing is lost in the lossless PNG round trip, and
// a decoded copy converted back to RGB32 can be compared with this image for equality.
QImage chart() {
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// The buffer writes straight into bytes, so the encoded picture never touches the disk before the
// server hands it out.
QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The item view at index of a MarkdownView.
QQuickItem *itemView(QQuickItem *view, int index) {
    // Starts as null, so a lookup that delivers no item reads as "not there yet", which the test
    // polls on.
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view->property("itemViews").value<QQuickItem *>(), "itemAt",
                              Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// The share dialog made over the window's content, if any.
QQuickItem *dialogOver(QQuickWindow &window) {
    // The dialog is recognised by its model property, which holds the current picture. Call this
    // only once ImageShare::current() is set: with none, a child that has no model would compare
    // equal as null.
    for (QQuickItem *child : window.contentItem()->childItems())
        if (child->property("model").value<QObject *>() == ImageShare::current())
            return child;
    return nullptr;
}

} // namespace

class ImageShareTest : public QObject {
    Q_OBJECT

private slots:
    void shareOpensTheDialogWithTheImage() {
        Emulator::Server server;
        server.updateKnobs([](Emulator::Knobs &knobs) {
            knobs.images.insert(QStringLiteral("shared-chart.png"), {png(chart()), "image/png", {}});
        });
        QTemporaryDir folder;
        QQmlEngine engine;
        // Shared files go below the temporary folder, and the opener given to ShareTargets answers
        // true without opening anything. This and the image loader are provided before the
        // component creates its view from the engine.
        ImageShare::provide(engine, {folder.filePath(QStringLiteral("share")), {}},
                            ShareTargets([](const QUrl &) { return true; }));
        TVKMarkdown::ImageLoader::provide(engine, std::make_shared<TVKMarkdown::ImageLoader>());
        QQuickWindow window;
        window.resize(390, 844);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport TVKMarkdown\nMarkdownView { width: 390 }", QUrl());
        // The pointer owns the view, as setParentItem() below sets only the visual parent. Being
        // declared after the engine and the window, the view is destroyed before both.
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setParentItem(window.contentItem());
        const QUrl url = Emulator::LogoImages::url(server.origin(), QStringLiteral("shared-chart.png"));
        view->setProperty("text", QStringLiteral("![Chart](%1)").arg(url.toString()));
        window.show();

        // Gives null until the first item exists, so it can be polled.
        const auto imageView = [&view] {
            QQuickItem *item = itemView(view.get(), 0);
            return item ? item->property("image").value<TVKMarkdown::MarkdownImageView *>() : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(imageView(), TestSupport::eventWaitMs);
        QQuickItem *item = itemView(view.get(), 0);
        auto *image = imageView();
        // The picture comes from the server asynchronously; the menu is used only once it has
        // loaded.
        QTRY_COMPARE_WITH_TIMEOUT(image->status(), TVKMarkdown::MarkdownImageView::Status::Loaded,
                                  TestSupport::eventWaitMs);
        auto *actions = item->property("itemMenu")
                            .value<QObject *>()
                            ->property("actions")
                            .value<TVKMarkdown::MarkdownItemActions *>();
        const QVariantList entries = actions->entries();
        QCOMPARE(entries.last().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Share"));
        // "Share" was just found to be the last entry, so its index is the count less one.
        actions->trigger(int(entries.size()) - 1);

        QTRY_VERIFY_WITH_TIMEOUT(ImageShare::current() && ImageShare::current()->sheet()->isShowing(),
                                 TestSupport::eventWaitMs);
        SharedPicture *picture = ImageShare::current();
        // The format may have changed on the way, so both this image and the one read from the
        // file are brought to RGB32 before comparing.
        QCOMPARE(picture->image().convertToFormat(QImage::Format_RGB32), chart());
        QVERIFY(picture->sharedFile().startsWith(folder.filePath(QStringLiteral("share"))));
        QCOMPARE(QImage(picture->sharedFile()).convertToFormat(QImage::Format_RGB32), chart());
        QQuickItem *dialog = dialogOver(window);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->size(), window.contentItem()->size());

        // A second share while the dialog is up opens no other.
        actions->trigger(int(actions->entries().size()) - 1);
        QCOMPARE(ImageShare::current(), picture);

        // The path is copied first, because picture is not to be used once the dialog has been
        // closed.
        const QString file = picture->sharedFile();
        picture->closeDialog();
        QTRY_VERIFY_WITH_TIMEOUT(!ImageShare::current(), TestSupport::eventWaitMs);
        // The file's removal is waited for separately, as it may end later than the dialog does.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file), TestSupport::eventWaitMs);
    }
};

VANTREL_GUI_TEST_CLASS(ImageShareTest)
#include "ImageShareTest.moc"
