// The Markdown views' scenes: their module, a code highlighter of the tool's own that ends with the
// application, and the image hosts of the scenes.
#include "MarkdownScenes.h"

#include "Emulator/LogoImages.h"
#include "Emulator/Server.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/ItemViewColumn.h"
#include "TVKMarkdown/Views/MarkdownCodeFeeder.h"
#include "TVKMarkdown/Views/MarkdownImageView.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TVKMarkdownPlugin)

namespace {

// Owned by this file from the application's start until its post routine runs.
TVKMarkdown::DefaultCodeHighlighter *highlighter = nullptr;

void installHighlighter() {
    highlighter = new TVKMarkdown::DefaultCodeHighlighter;
    TVKMarkdown::setCodeViewHighlighter(highlighter);
    qAddPostRoutine([] {
        // The views' highlighter is unset before the object is deleted, so that nothing can reach
        // it through a dangling pointer while the application shuts down.
        TVKMarkdown::setCodeViewHighlighter(nullptr);
        delete std::exchange(highlighter, nullptr);
    });
}

// Bars of a chart on a light card.
QByteArray chartPng() {
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xF4, 0xF7));
    QPainter painter(&image);
    const QList<int> heights{120, 200, 90, 240, 170};
    // The bars stand on a common baseline at y = 270, 100 pixels apart. The fourth, 240 high,
    // starts at x = 360 and y = 30; the last ends at x = 520, inside the 600 pixel width.
    for (int i = 0; i < heights.size(); ++i)
        painter.fillRect(60 + i * 100, 270 - heights.at(i), 60, heights.at(i), QColor(0x2F, 0x6F, 0xEB));
    // Painting has to end before the image is encoded, and the painter would otherwise stay active
    // on it until the function returns.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt calls the function while the application object is being constructed, so the highlighter is
// in place before any scene loads.
Q_COREAPP_STARTUP_FUNCTION(installHighlighter)

MarkdownScenes::MarkdownScenes()
    : answering_(std::make_unique<Emulator::Server>())
    , silent_(std::make_unique<Emulator::Server>()) {
    answering_->updateKnobs([](Emulator::Knobs &knobs) {
        knobs.images.insert(QStringLiteral("chart.png"), {chartPng(), "image/png", {}});
    });
    // The delay is one hour in milliseconds, far longer than a scene needs, so the image stays
    // loading for as long as anyone looks.
    silent_->setFault(QStringLiteral("image"), {.delayMs = 3'600'000});
}

MarkdownScenes::~MarkdownScenes() = default;

QUrl MarkdownScenes::chart() const {
    return Emulator::LogoImages::url(answering_->origin(), QStringLiteral("chart.png"));
}

QUrl MarkdownScenes::missing() const {
    return Emulator::LogoImages::url(answering_->origin(), QStringLiteral("missing.png"));
}

// Uses the same image name as chart but the other server's origin, and that origin is what lets
// settled tell the two apart.
QUrl MarkdownScenes::pending() const {
    return Emulator::LogoImages::url(silent_->origin(), QStringLiteral("chart.png"));
}

bool MarkdownScenes::settled(QQuickItem *markdownView) const {
    const auto *model = markdownView
                            ? markdownView->property("viewModel").value<TVKMarkdown::MarkdownViewModel *>()
                            : nullptr;
    const auto *column =
        markdownView ? markdownView->property("itemViews").value<TVKMarkdown::ItemViewColumn *>() : nullptr;
    // A null view, or an item without these two properties, ends up here as well and counts as not
    // settled, so a caller can keep polling while the view is being built.
    if (!model || !column || !model->isSettled())
        return false;
    for (int i = 0; i < column->count(); ++i) {
        const QQuickItem *view = column->itemAt(i);
        // Items without an image give null here and pass. A loading image holds the scene back
        // unless it is the pending one, which would otherwise keep settled false for good.
        if (const auto *image = view->property("image").value<TVKMarkdown::MarkdownImageView *>()) {
            if (image->status() == TVKMarkdown::MarkdownImageView::Status::Loading &&
                image->url() != pending())
                return false;
        }
        if (const QObject *feeder = view->property("feeder").value<QObject *>()) {
            const QVariant highlighted = feeder->property("highlighted");
            // A feeder without this property gives an invalid variant and does not hold the scene
            // back; one that has it must report true.
            if (highlighted.isValid() && !highlighted.toBool())
                return false;
        }
    }
    return true;
}
