/*
 * Reads the input language from Qt's input method on each call and passes its locale changes on
 * through an event stream, connected once at construction.
 */
#include "Platform/Device/InputModeSource.h"

#include "Platform/Reactive/EventStream.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace Platform::Device {

struct QtInputModeSource::Connection {
    // Receiver of the connection: its destruction disconnects the lambda from the input method,
    // which can outlive this source.
    QObject context;
    Platform::EventStream<std::monostate> changes;
};

namespace {
// The application's input method; nothing without a graphical application.
QInputMethod *inputMethod() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::inputMethod()
                                                                         : nullptr;
}
} // namespace

QtInputModeSource::QtInputModeSource()
    : connection_(std::make_unique<Connection>()) {
    // Checked only here: a source made before the QGuiApplication never signals, though
    // currentLanguage() can answer later.
    if (QInputMethod *method = inputMethod())
        QObject::connect(method, &QInputMethod::localeChanged, &connection_->context,
                         [changes = connection_->changes] { changes.send({}); });
}

// Defaulted here because unique_ptr needs the complete Connection to delete it.
QtInputModeSource::~QtInputModeSource() = default;

std::optional<QLocale> QtInputModeSource::currentLanguage() const {
    if (QInputMethod *method = inputMethod())
        return method->locale();
    return std::nullopt;
}

Platform::Publisher<std::monostate> QtInputModeSource::changes() const {
    return connection_->changes.publisher();
}

} // namespace Platform::Device
