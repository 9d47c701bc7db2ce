// How the logged-in screens are made: a sheet's services are resolved when it first opens, not when
// the screen that holds its factory is made; a service that cannot be had fails that first make
// with the container's error naming the sheet; a factory whose login has ended resolves nothing
// more, while one that has made its sheet goes on with what it resolved. And the app's own
// registrations give every screen what it needs, since nothing resolves them at start-up any more.
#include "MainFixture.h"
#include "Platform/Device/FakeDevice.h"
#include "Support/Errors.h"
#include "Vantrel/Observers/PowerStateObserver.h"
#include "Vantrel/UI/Configurator/ConversationConfiguratorViewModel.h"
#include "Vantrel/UI/Debug/DebugViewModel.h"
#include "Vantrel/UI/Debug/FeatureFlagViewModel.h"
#include "Vantrel/UI/Debug/IconPickerViewModel.h"
#include "Vantrel/UI/History/HistoryViewModel.h"
#include "Vantrel/UI/Main/ConversationViewModel.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"
#include "Vantrel/UI/Settings/DataControlsViewModel.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

using namespace MainTest;

namespace {

// The power observer is one of the settings sheet's own services: counted as it is made.
struct CountedPower {
    int made = 0;
    void registerIn(Platform::Container &container) {
        container.registerFactory(Vantrel::powerStateObserverKey, Platform::Scope::Singleton,
                                  [this](Platform::Container &) {
                                      ++made;
                                      return Platform::makeService<Vantrel::PowerStateObserver>(
                                          std::make_shared<Platform::Device::FakePowerSource>(),
                                          std::make_shared<Platform::ManualClock>());
                                  });
    }
};

QString failureText(const std::exception_ptr &failure) {
    const auto *error = TestSupport::as<Platform::ContainerError>(failure);
    return error ? QString::fromStdString(error->what()) : QStringLiteral("no ContainerError");
}

} // namespace

class LoggedInScreensTest : public QObject {
    Q_OBJECT

private slots:
    void aSheetsServicesAreResolvedWhenItFirstOpens() {
        MainFixture f;
        CountedPower power;
        power.registerIn(f.services);
        QObject parent;
        Vantrel::ConversationRootViewModel *root =
            (*f.services.resolve(Vantrel::conversationRootFactoryKey))(&parent);
        QCOMPARE(power.made, 0);
        Vantrel::SettingsViewModel *settings = root->settingsViewModel();
        QVERIFY(settings);
        QCOMPARE(power.made, 1);
        QCOMPARE(root->settingsViewModel(), settings);
    }

    // A service of the wrong type stands for any the container cannot give: the screen above is
    // made, the sheet's first make fails naming it, and the getter QML reads gives null with that
    // warning instead of letting the error cross Qt.
    void aServiceThatCannotBeHadFailsTheSheetsFirstMake() {
        MainFixture f;
        f.services.override(Platform::Key<int>{Vantrel::powerStateObserverKey.name},
                            std::make_shared<int>(0));
        QObject parent;
        Vantrel::ConversationRootViewModel *root =
            (*f.services.resolve(Vantrel::conversationRootFactoryKey))(&parent);
        QVERIFY(root);
        const QString failure = QStringLiteral("cannot make settingsViewModelFactory: container key "
                                               "\"powerStateObserver\" resolved with another type");
        QCOMPARE(failureText(TestSupport::failureOf(
                     [&] { (*f.services.resolve(Vantrel::settingsViewModelFactoryKey))(&parent); })),
                 failure);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("a screen was not made: ") + failure));
        Vantrel::SettingsViewModel *settings = nullptr;
        QVERIFY(!TestSupport::failureOf([&] { settings = root->settingsViewModel(); }));
        QVERIFY(!settings);
    }

    // A sheet first opened between the end of its login's session and its screen going (the sign-out
    // on the way): each of the main screen's getters gives null and a warning, and throws nothing.
    // (The history is made with the screen.)
    void aSheetFirstReadAfterItsLoginEndedIsNull() {
        MainFixture f;
        QObject parent;
        Vantrel::ConversationRootViewModel *root =
            (*f.services.resolve(Vantrel::conversationRootFactoryKey))(&parent);
        f.services.resetScope(Platform::Scope::Session);
        const std::pair<const char *, std::function<QObject *()>> getters[] = {
            {"conversationViewModelFactory", [&] { return root->conversationViewModel(); }},
            {"settingsViewModelFactory", [&] { return root->settingsViewModel(); }},
        };
        for (const auto &[key, read] : getters) {
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("a screen was not made: cannot make %1: "
                                                           "the session of this handle has ended")
                                                .arg(QLatin1String(key))));
            QObject *made = nullptr;
            QVERIFY2(!TestSupport::failureOf([&] { made = read(); }), key);
            QVERIFY2(!made, key);
        }
    }

    void aFactoryOfAnEndedLoginResolvesNothingMore() {
        MainFixture f;
        CountedPower power;
        power.registerIn(f.services);
        const auto makeHistory = *f.services.resolve(Vantrel::historyViewModelFactoryKey);
        const auto makeSettings = *f.services.resolve(Vantrel::settingsViewModelFactoryKey);
        QObject parent;
        QVERIFY(makeHistory(&parent));
        f.services.resetScope(Platform::Scope::Session);
        // The history made once goes on over what it resolved then; the settings never resolved.
        QVERIFY(makeHistory(&parent));
        QCOMPARE(
            failureText(TestSupport::failureOf([&] { makeSettings(&parent); })),
            QStringLiteral("cannot make settingsViewModelFactory: the session of this handle has ended"));
        QCOMPARE(power.made, 0);
        // The next login's factory resolves from the next login.
        QVERIFY((*f.services.resolve(Vantrel::settingsViewModelFactoryKey))(&parent));
        QCOMPARE(power.made, 1);
    }

    // What start-up used to resolve for every screen: each screen's services, from the app's own
    // registrations alone.
    void theAppsRegistrationsGiveEveryScreenItsServices() {
        TestSupport::TestWorld world;
        auto &c = world.container;
        Vantrel::PageHostViewModel::Dependencies::resolve(c);
        Vantrel::ConversationRootViewModel::Dependencies::resolve(c);
        Vantrel::ConversationViewModel::Dependencies::resolve(c);
        Vantrel::ConversationMessages::Dependencies::resolve(c);
        Vantrel::ShareMessageViewModel::Dependencies::resolve(c);
        Vantrel::HistoryViewModel::Dependencies::resolve(c);
        Vantrel::SettingsViewModel::Dependencies::resolve(c);
        Vantrel::DataControlsViewModel::Dependencies::resolve(c);
        Vantrel::DebugViewModel::Dependencies::resolve(c);
        Vantrel::FeatureFlagViewModel::Dependencies::resolve(c);
        Vantrel::IconPickerViewModel::Dependencies::resolve(c);
        Vantrel::ConversationConfiguratorViewModel::Dependencies::resolve(c);
        Vantrel::PluginSelectionViewModel::Dependencies::resolve(c);
        Vantrel::PluginStoreViewModel::Dependencies::resolve(c);
    }
};

VANTREL_TEST_CLASS(LoggedInScreensTest)
#include "LoggedInScreensTest.moc"
