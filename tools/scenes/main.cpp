// Renders named QML scenes to PNG for review: offscreen, with the software scene graph, at the
// size of a phone (390 x 844), in the light and the dark scheme. Scenes are never compared pixel by
// pixel; rendering each once in CI keeps them from rotting, so a scene that does not load, or any
// QML warning while it renders, fails the run. `--size` renders every scene in another window, such
// as the window's smallest, to see that each still lays out there.
//
//     vantrel-scenes [--out DIR] [--size WxH] [--list] [SCENE...]   (default: every scene, into ./scenes)
#include "SceneFixtures.h"

#include "Logging/Log.h"
#include "Platform/Async/PendingWork.h"
#include "Styleguide/Appearance.h"
#include "Styleguide/Fonts.h"
#include "TVKMarkdown/Views/ImageLoader.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <deque>
#include <optional>

Q_IMPORT_QML_PLUGIN(StyleguidePlugin)

namespace {

// Every scene of Scenes/, as the build lists them.
const QStringList allScenes = QStringLiteral(VANTREL_SCENES).split(QLatin1Char(','));

int qmlWarnings = 0;
QtMessageHandler defaultHandler = nullptr;

void countQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg &&
        (QString::fromUtf8(context.file ? context.file : "").startsWith(QLatin1String("qrc:")) ||
         message.contains(QLatin1String("qrc:"))))
        ++qmlWarnings;
    defaultHandler(type, context, message);
}

struct Job {
    QString scene;
    bool dark;
};

// Renders one job at a time from the main loop: load, let the animations run a little, grab, save.
// One QML engine serves the run, so each QML file compiles once, not once per scene; each scene still
// starts clean, as the engine's singletons (the areas' services) go with the scene before it. The
// scenes' pictures load through one loader for the run, as the app's do through the app's.
class SceneRenderer final : public QObject {
public:
    SceneRenderer(QString outDir, std::deque<Job> jobs, std::optional<QSize> size)
        : outDir_(std::move(outDir))
        , jobs_(std::move(jobs))
        , size_(size) {
        // The app's module lies at the resource root (qrc:/Vantrel), where the app loads its files by
        // path; scenes import it by name, which needs the root among the import paths.
        engine_.addImportPath(QStringLiteral("qrc:/"));
        TVKMarkdown::ImageLoader::provide(engine_, images_);
        // The engine's namespace object (Qt) is one of its singletons too, but made once with the
        // engine: cleared with the scenes' own, it would be gone for every later scene. C++ holds it
        // while scenes render and gives it back for the engine to delete at the end.
        QQmlEngine::setObjectOwnership(qtNamespace_, QQmlEngine::CppOwnership);
    }

    ~SceneRenderer() override {
        view_.reset();
        QQmlEngine::setObjectOwnership(qtNamespace_, QQmlEngine::JavaScriptOwnership);
    }

    void next() {
        if (jobs_.empty()) {
            QCoreApplication::exit(failures_ || qmlWarnings ? 1 : 0);
            return;
        }
        const Job job = jobs_.front();
        jobs_.pop_front();
        Styleguide::Appearance::shared()->setPreferredScheme(job.dark ? Styleguide::Appearance::Dark
                                                                      : Styleguide::Appearance::Light);
        view_ = std::make_unique<QQuickView>(&engine_, nullptr);
        view_->setResizeMode(QQuickView::SizeRootObjectToView);
        view_->resize(390, 844);
        view_->setColor(Styleguide::Appearance::shared()
                            ->colors()
                            ->value(QStringLiteral("appBackground"))
                            .value<QColor>());
        view_->setInitialProperties({{QStringLiteral("fixtures"), QVariant::fromValue(&fixtures_)}});
        view_->setSource(QUrl(QStringLiteral("qrc:/Scenes/%1.qml").arg(job.scene)));
        if (view_->status() != QQuickView::Ready) {
            std::fprintf(stderr, "scene %s did not load\n", qPrintable(job.scene));
            for (const QQmlError &error : view_->errors())
                std::fprintf(stderr, "  %s\n", qPrintable(error.toString()));
            ++failures_;
            QTimer::singleShot(0, this, [this] {
                view_.reset();
                forgetScene();
                next();
            });
            return;
        }
        // A scene may ask for another window than a phone's; a size given to the tool holds for all.
        if (size_)
            view_->resize(*size_);
        else if (const QVariant size = view_->rootObject()->property("windowSize"); size.isValid())
            view_->resize(size.toSize());
        view_->show();
        QTimer::singleShot(700, this, [this, job] { grabWhenReady(job, 0); });
    }

private:
    // A scene whose root defines isReady() (images loaded, code highlighted) is grabbed once it
    // returns true, at most 10 s after loading.
    void grabWhenReady(const Job &job, int polls) {
        QObject *root = view_->rootObject();
        bool ready = true;
        if (root->metaObject()->indexOfMethod("isReady()") >= 0) {
            QVariant answer;
            QMetaObject::invokeMethod(root, "isReady", Q_RETURN_ARG(QVariant, answer));
            ready = answer.toBool();
        }
        if (!ready && polls < 186) {
            QTimer::singleShot(50, this, [this, job, polls] { grabWhenReady(job, polls + 1); });
            return;
        }
        if (!ready)
            std::fprintf(stderr, "scene %s not ready after 10 s\n", qPrintable(job.scene));
        grab(job);
    }

    void grab(const Job &job) {
        const QImage image = view_->grabWindow();
        const QString file =
            QDir(outDir_).filePath(QStringLiteral("%1-%2.png").arg(job.scene, job.dark ? "dark" : "light"));
        if (image.isNull() || !image.save(file)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(file));
            ++failures_;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
        closeView();
    }

    // The scene graph frees the textures of items that are gone (the scene's pictures) only at its
    // next frame; a window closed at once would leave them to no frame at all, a leak after the last
    // scene. So the scene goes first, the window draws once without it, and then it closes.
    void closeView() {
        view_->setSource(QUrl());
        connect(
            view_.get(), &QQuickWindow::frameSwapped, this,
            [this] {
                QTimer::singleShot(0, this, [this] {
                    view_.reset();
                    forgetScene();
                    next();
                });
            },
            Qt::SingleShotConnection);
        view_->update();
    }

    // What a scene made goes before the next starts, as if its engine had gone: the singletons (the
    // areas' emulators, containers and fakes) and whatever only the script held (view models its
    // calls returned). The scheme and the fixtures are the process's and were never the engine's.
    void forgetScene() {
        engine_.clearSingletons();
        engine_.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString outDir_;
    std::deque<Job> jobs_;
    std::optional<QSize> size_;
    SceneFixtures fixtures_;
    std::shared_ptr<TVKMarkdown::ImageLoader> images_ = std::make_shared<TVKMarkdown::ImageLoader>();
    QQmlEngine engine_;
    QObject *const qtNamespace_ = engine_.globalObject().property(QStringLiteral("Qt")).toQObject();
    std::unique_ptr<QQuickView> view_;
    int failures_ = 0;
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    defaultHandler = qInstallMessageHandler(countQmlWarnings);
    Logging::Log::setupLogging(false);
    Styleguide::configureAppearance();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder of the pictures."), QStringLiteral("dir"),
                      QStringLiteral("scenes")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("Lists the scenes.")});
    parser.addOption(
        {QStringLiteral("size"), QStringLiteral("Window size of every scene."), QStringLiteral("WxH")});
    parser.addPositionalArgument(QStringLiteral("scene"), QStringLiteral("Scenes to render (default: all)."));
    parser.process(app);
    if (parser.isSet(QStringLiteral("list"))) {
        std::printf("%s\n", qPrintable(allScenes.join(QLatin1Char('\n'))));
        return 0;
    }
    const QStringList scenes =
        parser.positionalArguments().isEmpty() ? allScenes : parser.positionalArguments();
    for (const QString &scene : scenes)
        if (!allScenes.contains(scene)) {
            std::fprintf(stderr, "unknown scene %s\n", qPrintable(scene));
            return 2;
        }
    std::optional<QSize> size;
    if (parser.isSet(QStringLiteral("size"))) {
        const QStringList parts = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
        bool wide = false, high = false;
        if (parts.size() == 2)
            size = QSize(parts.at(0).toInt(&wide), parts.at(1).toInt(&high));
        if (!wide || !high || size->isEmpty()) {
            std::fprintf(stderr, "--size takes WxH, such as 320x480\n");
            return 2;
        }
    }
    const QString outDir = parser.value(QStringLiteral("out"));
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(outDir));
        return 2;
    }

    std::deque<Job> jobs;
    for (const QString &scene : scenes)
        for (const bool dark : {false, true})
            jobs.push_back({scene, dark});
    SceneRenderer renderer(outDir, std::move(jobs), size);
    QTimer::singleShot(0, &renderer, [&renderer] { renderer.next(); });
    const int status = app.exec();
    // What the last scene left waiting ends on turns the ended loop no longer gives; give them, as the
    // test programs do, so that the leak check reports only work that would never end.
    Platform::finishPendingWork();
    return status;
}
