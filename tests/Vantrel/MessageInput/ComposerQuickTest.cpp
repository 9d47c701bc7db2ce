// The runner of the composer's QML tests (composer/tst_*.qml): the app's module and style, and a
// ComposerTesting singleton that makes composer models over recording haptics and analytics and a
// keyboard whose direction the tests set.
#include "Platform/Reactive/Published.h"
#include "Vantrel/UI/MessageInput/ComposerLogic.h"
#include "Vantrel/UI/MessageInput/NewChatSlideModel.h"
#include "Vantrel/UI/MessageInput/SuggestionStripModel.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(VantrelPlugin)
Q_IMPORT_QML_PLUGIN(StyleguidePlugin)

class ComposerTesting : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList tracked READ tracked NOTIFY trackedChanged)
    Q_PROPERTY(int performed READ performed NOTIFY trackedChanged)

public:
    // A fresh model; the test's engine does not own it, this object does.
    Q_INVOKABLE Vantrel::ComposerLogic *make() {
        auto *logic =
            new Vantrel::ComposerLogic({std::make_shared<Platform::Haptics::SilentHapticEngine>(),
                                        [this](const Analytics::AnalyticsEvent &event,
                                               const std::optional<Analytics::AnalyticsProperties> &) {
                                            // Only the event's name is kept; its properties are
                                            // dropped. The append comes before the signal, so a
                                            // handler that reads tracked already sees the new
                                            // name.
                                            tracked_ << event.name();
                                            emit trackedChanged();
                                        },
                                        keyboard_.publisher(), nullptr},
                                       this);
        QQmlEngine::setObjectOwnership(logic, QQmlEngine::CppOwnership);
        return logic;
    }
    // A slide whose preference is counted in performed.
    Q_INVOKABLE Vantrel::NewChatSlideModel *makeSlide() {
        auto *slide =
            new Vantrel::NewChatSlideModel({std::make_shared<Platform::Haptics::SilentHapticEngine>(),
                                            tracker(),
                                            {},
                                            [this] {
                                                // There is no separate signal for the counter:
                                                // trackedChanged notifies both properties, so
                                                // bindings to performed also re-evaluate when an
                                                // event is tracked.
                                                ++performed_;
                                                emit trackedChanged();
                                            }},
                                           this);
        QQmlEngine::setObjectOwnership(slide, QQmlEngine::CppOwnership);
        return slide;
    }
    Q_INVOKABLE Vantrel::SuggestionStripModel *makeStrip() {
        auto *strip = new Vantrel::SuggestionStripModel(
            {std::make_shared<Platform::Haptics::SilentHapticEngine>(), tracker()}, this);
        QQmlEngine::setObjectOwnership(strip, QQmlEngine::CppOwnership);
        return strip;
    }
    Q_INVOKABLE void setKeyboardRightToLeft(bool rightToLeft) {
        // Reaches the models from make(), which were handed this publisher; the slide and the
        // strip get no keyboard. The direction stays as set until the next call, since
        // clearTracked leaves it alone.
        keyboard_.set({rightToLeft ? Vantrel::LanguageDirection::rightToLeft
                                   : Vantrel::LanguageDirection::leftToRight});
    }
    Q_INVOKABLE void clearTracked() {
        tracked_.clear();
        performed_ = 0;
        emit trackedChanged();
    }
    QStringList tracked() const { return tracked_; }
    int performed() const { return performed_; }

signals:
    void trackedChanged();

private:
    // The returned function captures this object, so it must not be called after the object is
    // gone.
    Vantrel::NewChatSlide::Tracker tracker() {
        return [this](const Analytics::AnalyticsEvent &event,
                      const std::optional<Analytics::AnalyticsProperties> &) {
            tracked_ << event.name();
            emit trackedChanged();
        };
    }

    Platform::Published<Vantrel::KeyboardState> keyboard_;
    QStringList tracked_;
    int performed_ = 0;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Qt Quick Controls fixes its style when its QML is first loaded, so this has to happen before
    // an engine loads anything.
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    void qmlEngineAvailable(QQmlEngine *engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Registers the address of a member rather than a factory, so Setup must outlive the
        // engine's use of it.
        qmlRegisterSingletonInstance("ComposerTesting", 1, 0, "ComposerTesting", &testing_);
    }

private:
    ComposerTesting testing_;
};

QUICK_TEST_MAIN_WITH_SETUP(VantrelComposerQuickTest, Setup)
#include "ComposerQuickTest.moc"
