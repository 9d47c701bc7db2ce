// The executable: one instance per user, the process-wide set-up in its fixed order, the device id,
// then the app module's shell and its one window.
//
//     vantrel [URL] [--headless-login] [--exit-on-screen <state>]
//     vantrel --ask [TEXT] [--new-chat] [--model SLUG] [--continuous]
//     vantrel --list-shortcuts
//
// An ask goes to the running app, which runs it in its current conversation; with no app running,
// this process runs it without a window and exits.
#include "Auth/SharedDeviceConfig.h"
#include "Logging/Log.h"
#include "Logging/LoggingSystem.h"
#include "Migrationsverket/MigrationRunner.h"
#include "Platform/Async/PendingWork.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Intents/IntentRunner.h"
#include "Platform/Launch/BundleInfo.h"
#include "Platform/Launch/OpenUrlHandler.h"
#include "Platform/Memory/AllocatorSetup.h"
#include "Platform/Process/InterruptSignals.h"
#include "Platform/Process/ProcessEnd.h"
#include "Platform/Storage/AppFiles.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/ItemViewWarmUp.h"
#include "Vantrel/AppShell.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/UI/Login/LoginViewModel.h"
#include "VantrelApp/Intents/AskChannelServer.h"
#include "VantrelApp/Intents/AskIntent.h"
#include "VantrelApp/Intents/AskProtocol.h"
#include "VantrelApp/Intents/AskTerminal.h"
#include "VantrelApp/SceneGraph/SceneGraphChoice.h"
#include "VantrelApp/WebPages/WebEnginePagePresenter.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VantrelPlugin)
Q_IMPORT_QML_PLUGIN(StyleguidePlugin)
Q_IMPORT_QML_PLUGIN(VantrelWebPagesPlugin)

namespace {

struct Arguments {
    QByteArray url;
    QStringList extraUrls;
    bool headlessLogin = false;
    QString exitOnScreen;
    // --ask (its text may be empty: asked for) or --list-shortcuts.
    std::optional<VantrelApp::LaunchRequest> request;
};

// An ask, the list of shortcuts or the help: a run that only writes to the terminal.
bool isTerminalCommand(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--ask" || argument.startsWith("--ask=") || argument == "--list-shortcuts" ||
            argument == "--help" || argument == "-h" || argument == "-?" || argument == "--help-all")
            return true;
    }
    return false;
}

// "--ask" may come without its text (then it is asked for): an empty text is put in.
QStringList withAskText(QStringList arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--ask") &&
            (i + 1 == arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--"))))
            arguments.insert(i + 1, QString());
    }
    return arguments;
}

Arguments parseArguments(const QGuiApplication &app) {
    QCommandLineParser parser;
    // The errors the app and an ask report are short; the help says where their causes are.
    parser.setApplicationDescription(
        QStringLiteral(
            "Vantrel for the desktop.\n\nWhy something failed (the service could not be reached, a "
            "model name is unknown, the keyring refused) is in the app's log, one record a "
            "line, the newest last:\n  %1")
            .arg(Vantrel::appLogFilePath()));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("A link to open in the app."),
                                 QStringLiteral("[url]"));
    const QCommandLineOption headless(
        QStringLiteral("headless-login"),
        QStringLiteral("Sign in as soon as the login screen first shows, following the login page's "
                       "redirect without a browser (for a service that asks nothing, as the local "
                       "emulator)."));
    const QCommandLineOption exitOn(
        QStringLiteral("exit-on-screen"),
        QStringLiteral("Exit with status 0 once the screen of this state shows "
                       "(loggedOut, loggedIn, ...); runs without the one-instance rule."),
        QStringLiteral("state"));
    const QCommandLineOption ask(
        QStringLiteral("ask"),
        QStringLiteral("Ask Vantrel: sends the text (asked for when left out; other users of this "
                       "computer can see arguments) to the running app, or runs without a window when none "
                       "runs, and prints the reply."),
        QStringLiteral("text"));
    const QCommandLineOption newChat(QStringLiteral("new-chat"),
                                     QStringLiteral("With --ask: start a new chat first."));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("With --ask --new-chat: the new chat's model."),
                                   QStringLiteral("slug"));
    const QCommandLineOption continuous(
        QStringLiteral("continuous"),
        QStringLiteral("With --ask: go on asking after each reply until a blank line. Each reply but the "
                       "last comes with the next question on standard error; only the last reply goes to "
                       "standard output."));
    const QCommandLineOption listShortcuts(QStringLiteral("list-shortcuts"),
                                           QStringLiteral("Prints the phrases of the app's shortcuts."));
    parser.addOption(headless);
    parser.addOption(exitOn);
    parser.addOptions({ask, newChat, model, continuous, listShortcuts});
    parser.process(withAskText(app.arguments()));
    Arguments arguments;
    QStringList urls = parser.positionalArguments();
    if (!urls.isEmpty())
        arguments.url = urls.takeFirst().toUtf8();
    arguments.extraUrls = urls;
    arguments.headlessLogin = parser.isSet(headless);
    arguments.exitOnScreen = parser.value(exitOn);
    if (parser.isSet(listShortcuts)) {
        arguments.request = VantrelApp::ModelsRequest{};
    } else if (parser.isSet(ask)) {
        const QString text = parser.value(ask);
        arguments.request = VantrelApp::AskRequest{
            text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text), parser.isSet(newChat),
            parser.isSet(model) ? std::optional<QString>(parser.value(model)) : std::nullopt,
            parser.isSet(continuous)};
    }
    return arguments;
}

// What the process keeps while it runs; the window goes before the shell it shows, the asks'
// server before the shell whose services it runs.
struct Running {
    std::unique_ptr<Vantrel::AppShell> shell;
    std::unique_ptr<VantrelApp::AskChannelServer> asks;
    std::unique_ptr<QQmlApplicationEngine> engine;
    Platform::SubscriptionBag subscriptions;
    // The signal that interrupted an ask run here, once it has: the process ends by it.
    int interruptedBy = 0;
};

// The onboarding page's in-app browser, over the main window; the app's own links it catches go to
// the shell's link router.
std::shared_ptr<Platform::WebPagePresenter> makeWebPages(Running *running) {
    return std::make_shared<VantrelApp::WebEnginePagePresenter>(
        VantrelApp::WebEnginePagePresenter::Dependencies{
            .host = [running]() -> QQuickItem * {
                if (!running->engine || running->engine->rootObjects().isEmpty())
                    return nullptr;
                auto *window = qobject_cast<QQuickWindow *>(running->engine->rootObjects().constFirst());
                return window ? window->contentItem() : nullptr;
            },
            .openAppLink = [running](const QUrl &url) { running->shell->openUrl(url); },
        });
}

QCoro::Task<std::unique_ptr<Vantrel::AppShell>>
makeShell(Vantrel::StartupFacades *facades, Platform::DeploymentConfig deployment, bool headlessLogin,
          std::shared_ptr<Platform::WebPagePresenter> webPages = nullptr) {
    const auto deviceConfig =
        co_await Auth::SharedDeviceConfig::load(Auth::SharedDeviceConfig::makeKeychain(deployment));
    Auth::SharedDeviceConfig::setShared(deviceConfig);

    Vantrel::AppServicesOptions options;
    options.deployment = deployment;
    options.deviceId = deviceConfig->deviceId();
    options.webPages = std::move(webPages);
    if (headlessLogin) {
        options.presenter = std::make_shared<Vantrel::HeadlessLoginPresenter>();
    } else {
        options.presenter =
            std::make_shared<Vantrel::BrowserLoginPresenter>(nullptr, stdout, options.loginPageToOpen);
    }
    auto shell = std::make_unique<Vantrel::AppShell>(std::move(options));
    shell->setUpCore(*facades);
    co_return shell;
}

// An ask with no app running: the app's services without its window, pending migrations first. The
// current conversation is the fresh one each sign-in starts with.
QCoro::Task<void> runWithoutWindow(Running *running, Vantrel::StartupFacades *facades,
                                   Platform::DeploymentConfig deployment, VantrelApp::LaunchRequest request) {
    running->shell = co_await makeShell(facades, deployment, false);
    Platform::Container &container = running->shell->container();
    co_await container.resolve(Vantrel::migrationRunnerKey)->run();
    const VantrelApp::AskTerminal terminal(stdin, stdout, stderr);
    if (std::holds_alternative<VantrelApp::ModelsRequest>(request)) {
        try {
            const VantrelApp::ModelQuery query(container.resolve(Vantrel::intentServiceKey));
            const QList<VantrelApp::ModelEntity> models = co_await query.suggestedEntities();
            terminal.listShortcuts(models);
            QCoreApplication::exit(0);
        } catch (const Platform::Error &error) {
            terminal.fail(error.errorDescription());
            QCoreApplication::exit(1);
        }
        co_return;
    }
    const auto &ask = std::get<VantrelApp::AskRequest>(request);
    auto intent = std::make_shared<VantrelApp::AskIntent>(
        VantrelApp::AskIntent::Dependencies::resolve(container), ask.newChat, ask.continuous);
    intent->prompt = ask.prompt;
    if (ask.model)
        intent->model = VantrelApp::ModelEntity{*ask.model, *ask.model};
    const auto host = std::make_shared<VantrelApp::TerminalHost>(terminal);
    // Ctrl-C or the terminal's hang-up stops the run as the app's stop button stops a reply, which
    // ends with what it has and is kept; then the process ends by the signal. At a question nothing
    // runs that could be lost, and the read of the input cannot be stopped: the process ends at once.
    const auto stop = std::make_shared<std::stop_source>();
    const Platform::InterruptSignals interrupts;
    const Platform::Subscription interrupted =
        interrupts.received().subscribe(std::weak_ptr<void>(stop), [running, stop, host](const int &number) {
            if (host->isAsking())
                Platform::InterruptSignals::endProcessBy(number);
            running->interruptedBy = number;
            stop->request_stop();
        });
    const auto result = co_await Platform::Intents::IntentRunner::run(intent, host, stop->get_token());
    QCoreApplication::exit(result ? 0 : 1);
}

// Ends once window has drawn its first frame, or after a while when it draws none (hidden at once).
QCoro::Task<void> firstFrameOf(QQuickWindow *window) {
    const auto drawn = Platform::Wakeup::make();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [drawn] { drawn->wake(); }, Qt::SingleShotConnection);
    QTimer::singleShot(2000, [drawn] { drawn->wake(); });
    co_await drawn->wait();
}

QCoro::Task<void> startApp(Running *running, Vantrel::StartupFacades *facades,
                           Platform::DeploymentConfig deployment, Platform::OpenUrlHandler *handler,
                           std::optional<QUrl> launchUrl, Arguments arguments) {
    // The window comes first, with its background only: the device id is read (and, the first time,
    // saved) through the keyring, whose own password prompt comes up when the keyring is locked or
    // new. That prompt should come over the app's window, not instead of it.
    running->engine = std::make_unique<QQmlApplicationEngine>();
    const QPointer<QQuickWindow> window = Vantrel::AppShell::openWindow(*running->engine);
    if (!window) {
        Logging::Log::main().critical(QStringLiteral("The main window could not be loaded."));
        QCoreApplication::exit(1);
        co_return;
    }
    running->subscriptions += handler->activations().subscribe(window, [window](const std::monostate &) {
        window->show();
        window->raise();
        window->requestActivate();
    });
    co_await firstFrameOf(window);
    running->shell = co_await makeShell(facades, deployment, arguments.headlessLogin, makeWebPages(running));
    // The user closed the window meanwhile: the app is ending.
    if (!window)
        co_return;
    Vantrel::AppShell &shell = *running->shell;
    running->asks = std::make_unique<VantrelApp::AskChannelServer>(shell.container());
    running->asks->follow(handler->requests());

    Vantrel::AppScene *scene = shell.scene();
    shell.show(*running->engine, *window);
    // Before the first reply, so that its first item views do not stall a frame.
    TVKMarkdown::warmUpItemViews(running->engine.get());

    Vantrel::RootViewModel *root = scene->rootViewModel();
    QObject::connect(root, &Vantrel::RootViewModel::stateChanged, root,
                     [root, window, exitOn = arguments.exitOnScreen] {
                         std::printf("Vantrel: %s\n", qPrintable(root->stateName()));
                         std::fflush(stdout);
                         if (root->stateName() != exitOn)
                             return;
                         // Once the screen of that state has been drawn.
                         QObject::connect(
                             window, &QQuickWindow::frameSwapped, window, [] { QCoreApplication::exit(0); },
                             Qt::SingleShotConnection);
                         window->update();
                     });

    // Headless, nobody is there to press "Log in": the login screen's login starts by itself the
    // first time that screen shows (not again after a sign-out).
    if (arguments.headlessLogin) {
        const auto signIn = [root, pending = std::make_shared<bool>(true)] {
            if (*pending && root->stateName() == QLatin1String("loggedOut") && root->loginViewModel()) {
                *pending = false;
                root->loginViewModel()->login(Vantrel::LoginViewModel::All);
            }
        };
        QObject::connect(root, &Vantrel::RootViewModel::stateChanged, root, signIn);
        QObject::connect(root, &Vantrel::RootViewModel::screenViewModelsChanged, root, signIn);
        signIn();
    }

    running->subscriptions +=
        handler->urls().subscribe(root, [&shell](const QUrl &url) { shell.openUrl(url); });
    if (launchUrl)
        shell.openUrl(*launchUrl);
}

// The process's whole run: every object of it is gone when this returns.
int run(int argc, char **argv) {
    Platform::setUpAllocator();
    // An ask never shows a window: no display is needed, whether it is handed on or runs here; nor
    // does the help, which a terminal without a display must be able to print.
    if (isTerminalCommand(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        VantrelApp::WebEnginePagePresenter::prepare();
    QGuiApplication app(argc, argv);
    Platform::setApplicationIdentity();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vantrel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantrel"));
    const Arguments arguments = parseArguments(app);

    Platform::DeploymentConfig deployment;
    try {
        deployment = Platform::DeploymentConfig::load();
    } catch (const Platform::ConfigError &error) {
        std::fprintf(stderr, "vantrel: %s\n", error.what());
        return 1;
    }

    // Messages of the launch layer wait until logging is set up.
    QStringList launchMessages;
    Platform::OpenUrlHandler::Options handlerOptions;
    handlerOptions.log = [&launchMessages](const QString &message) {
        if (Logging::LoggingSystem::shared().isConfigured())
            Logging::Log::main().info(message);
        else
            launchMessages.append(message);
    };
    Platform::OpenUrlHandler handler(handlerOptions);
    bool withoutWindow = false;
    if (arguments.request) {
        if (auto socket = handler.connectToInstance()) {
            const VantrelApp::AskTerminal terminal(stdin, stdout, stderr);
            QList<VantrelApp::ModelEntity> models;
            const int status =
                terminal.relay(*socket, VantrelApp::encodeRequest(*arguments.request), &models);
            if (status == 0 && std::holds_alternative<VantrelApp::ModelsRequest>(*arguments.request))
                terminal.listShortcuts(models);
            return status;
        }
        withoutWindow = true;
    } else if (arguments.exitOnScreen.isEmpty() &&
               handler.start(arguments.url) == Platform::OpenUrlHandler::Role::forwarded) {
        // This process ends before logging is set up: what it dropped is told here.
        for (const QString &message : std::as_const(launchMessages))
            std::fprintf(stderr, "vantrel: %s\n", qPrintable(message));
        return 0;
    }

    // The settings, the conversation cache and the crash reports live in the app data folder. Where it
    // cannot be used, each of them logs so and keeps this run's changes in memory; the user is told
    // once, here, which folder is wrong and why.
    try {
        Platform::ensurePrivateDirectory(Platform::appDataDirectory());
    } catch (const Platform::FileError &error) {
        std::fprintf(stderr,
                     "vantrel: cannot use the app data folder, %s. This run keeps settings and conversations "
                     "in memory only and writes no crash reports.\n",
                     error.what());
    }

    Vantrel::ProcessFacades facades(deployment);
    // An ask's standard output carries its reply only.
    Vantrel::setUpFacades(facades, withoutWindow ? stderr : stdout);
    for (const QString &message : std::as_const(launchMessages))
        Logging::Log::main().info(message);
    if (!arguments.extraUrls.isEmpty())
        Logging::Log::main().info(QStringLiteral("Dropped the arguments after the first URL."));
    const std::optional<QUrl> launchUrl =
        arguments.url.isEmpty() ? std::nullopt : handler.launchUrl(arguments.url);

    // A notice, so the local log keeps it for anyone asking why the app draws as it does.
    if (!withoutWindow) {
        if (const std::optional<QString> renderer = VantrelApp::chooseSceneGraph())
            Logging::Log::main().notice(
                QStringLiteral("Drawing with the software scene graph: OpenGL here is %1.").arg(*renderer));
    }

    Running running;
    if (withoutWindow)
        Platform::spawn(runWithoutWindow(&running, &facades, deployment, *arguments.request));
    else
        Platform::spawn(startApp(&running, &facades, deployment, &handler, launchUrl, arguments));
    const int status = app.exec();
    const int interruptedBy = running.interruptedBy;
    running.engine.reset();
    running.asks.reset();
    running.shell.reset();
    // The services' stopped tasks, and work they left on the worker pools, end on turns the ended
    // loop no longer gives.
    Platform::finishPendingWork();
    // The code highlighter's script engine and its thread go before the application object.
    TVKMarkdown::endSharedCodeHighlighter();
    if (interruptedBy != 0)
        Platform::InterruptSignals::endProcessBy(interruptedBy);
    return status;
}

} // namespace

int main(int argc, char **argv) {
    return Platform::endProcess(run(argc, argv));
}
