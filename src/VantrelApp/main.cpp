// The executable: one instance per user, the process-wide set-up in its fixed order, the device id,
// then the app module's shell and its one window.
//
//     vantrel [URL] [--headless-login] [--exit-on-screen <state>]
#include "Auth/SharedDeviceConfig.h"
#include "Logging/Log.h"
#include "Logging/LoggingSystem.h"
#include "Platform/Async/PendingWork.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Launch/OpenUrlHandler.h"
#include "Platform/Memory/AllocatorSetup.h"
#include "Platform/Storage/AppFiles.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/ItemViewWarmUp.h"
#include "Vantrel/AppShell.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/UI/Login/LoginViewModel.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VantrelPlugin)
Q_IMPORT_QML_PLUGIN(StyleguidePlugin)

namespace {

struct Arguments {
    QByteArray url;
    QStringList extraUrls;
    bool headlessLogin = false;
    QString exitOnScreen;
};

Arguments parseArguments(const QGuiApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vantrel for the desktop."));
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
    parser.addOption(headless);
    parser.addOption(exitOn);
    parser.process(app);
    Arguments arguments;
    QStringList urls = parser.positionalArguments();
    if (!urls.isEmpty())
        arguments.url = urls.takeFirst().toUtf8();
    arguments.extraUrls = urls;
    arguments.headlessLogin = parser.isSet(headless);
    arguments.exitOnScreen = parser.value(exitOn);
    return arguments;
}

// What the process keeps while it runs; the window goes before the shell it shows.
struct Running {
    std::unique_ptr<Vantrel::AppShell> shell;
    std::unique_ptr<QQmlApplicationEngine> engine;
    Platform::SubscriptionBag subscriptions;
};

QCoro::Task<void> startApp(Running *running, Vantrel::StartupFacades *facades,
                           Platform::DeploymentConfig deployment, Platform::OpenUrlHandler *handler,
                           std::optional<QUrl> launchUrl, Arguments arguments) {
    const auto deviceConfig =
        co_await Auth::SharedDeviceConfig::load(Auth::SharedDeviceConfig::makeKeychain(deployment));
    Auth::SharedDeviceConfig::setShared(deviceConfig);

    Vantrel::AppServicesOptions options;
    options.deployment = deployment;
    options.deviceId = deviceConfig->deviceId();
    if (arguments.headlessLogin) {
        options.presenter = std::make_shared<Vantrel::HeadlessLoginPresenter>();
    } else {
        options.presenter =
            std::make_shared<Vantrel::BrowserLoginPresenter>(nullptr, stdout, options.loginPageToOpen);
    }
    running->shell = std::make_unique<Vantrel::AppShell>(std::move(options));
    Vantrel::AppShell &shell = *running->shell;
    shell.setUpCore(*facades);

    Vantrel::AppScene *scene = shell.scene();
    running->engine = std::make_unique<QQmlApplicationEngine>();
    shell.load(*running->engine);
    if (running->engine->rootObjects().isEmpty()) {
        Logging::Log::main().critical(QStringLiteral("The main window could not be loaded."));
        QCoreApplication::exit(1);
        co_return;
    }
    auto *window = qobject_cast<QQuickWindow *>(running->engine->rootObjects().constFirst());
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
    running->subscriptions += handler->activations().subscribe(window, [window](const std::monostate &) {
        window->show();
        window->raise();
        window->requestActivate();
    });
    if (launchUrl)
        shell.openUrl(*launchUrl);
}

} // namespace

int main(int argc, char **argv) {
    Platform::setUpAllocator();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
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
    if (arguments.exitOnScreen.isEmpty() &&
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
    Vantrel::setUpFacades(facades);
    for (const QString &message : std::as_const(launchMessages))
        Logging::Log::main().info(message);
    if (!arguments.extraUrls.isEmpty())
        Logging::Log::main().info(QStringLiteral("Dropped the arguments after the first URL."));
    const std::optional<QUrl> launchUrl =
        arguments.url.isEmpty() ? std::nullopt : handler.launchUrl(arguments.url);

    Running running;
    Platform::spawn(startApp(&running, &facades, deployment, &handler, launchUrl, arguments));
    const int status = app.exec();
    running.engine.reset();
    running.shell.reset();
    // The services' stopped tasks, and work they left on the worker pools, end on turns the ended
    // loop no longer gives.
    Platform::finishPendingWork();
    // The code highlighter's script engine and its thread go before the application object.
    TVKMarkdown::endSharedCodeHighlighter();
    return status;
}
