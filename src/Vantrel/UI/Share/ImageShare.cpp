/*
 * Builds the share dialog from a small inline QML component and ties its life to the picture it
 * shows. share() creates the dialog in two phases, so that its model is set before its bindings
 * are completed, then connects its closing to its deletion and starts presenting.
 */
#include "Vantrel/UI/Share/ImageShare.h"

#include "Logging/Log.h"
#include "Platform/Async/Spawn.h"
#include "TVKMarkdown/Views/ImageSharer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace Vantrel {

namespace {
// Shared by all engines, so it limits the process to one dialog. It clears itself when the picture
// is destroyed, which after closing happens once the deferred delete has run.
QPointer<SharedPicture> shown;

// The dialog over the window's content; it finds ShareDialog beside it, as the module's files do.
constexpr char kDialog[] = R"(
import QtQuick
ShareDialog {
    anchors.fill: parent
    z: 1000
}
)";
} // namespace

void ImageShare::provide(QQmlEngine &engine, ShareImageFiles::Options files, ShareTargets targets) {
    // The callback keeps its own files and targets and passes copies to each share, so it can
    // serve repeated requests.
    TVKMarkdown::provideImageSharer(
        engine, [files = std::move(files), targets = std::move(targets)](
                    const QImage &image, QQuickItem *from) { share(image, from, files, targets); });
}

SharedPicture *ImageShare::current() {
    return shown;
}

void ImageShare::share(const QImage &image, QQuickItem *from, ShareImageFiles::Options files,
                       ShareTargets targets) {
    QQmlEngine *engine = from ? qmlEngine(from) : nullptr;
    if (shown || !engine || !from->window())
        return;
    auto *picture = new SharedPicture(std::move(files), std::move(targets));
    QQmlComponent component(engine);
    // The URL is the base against which ShareDialog is looked up.
    component.setData(kDialog, QUrl(QStringLiteral("qrc:/Vantrel/ImageShareDialog.qml")));
    QObject *made = component.beginCreate(engine->rootContext());
    auto *dialog = qobject_cast<QQuickItem *>(made);
    if (!dialog) {
        Logging::Log::main().error(QStringLiteral("Failed to make the share dialog."), {},
                                   {{QStringLiteral("error"), component.errorString()}});
        // Nothing owns the picture yet, so it is deleted by hand.
        delete made;
        delete picture;
        return;
    }
    // Initial properties are accepted only between beginCreate() and completeCreate().
    component.setInitialProperties(dialog, {{QStringLiteral("model"), QVariant::fromValue(picture)}});
    dialog->setParentItem(from->window()->contentItem());
    component.completeCreate();
    // The picture goes with the dialog, and the dialog once it has shown and closed.
    picture->setParent(dialog);
    shown = picture;
    // Connected before presenting starts, so no change is missed. deleteLater() keeps the dialog
    // alive until the signal has been handled.
    QObject::connect(picture->sheet(), &ShareSheetController::showingChanged, dialog, [picture, dialog] {
        if (!picture->sheet()->isShowing())
            dialog->deleteLater();
    });
    Platform::spawn(picture->present(image));
}

} // namespace Vantrel
