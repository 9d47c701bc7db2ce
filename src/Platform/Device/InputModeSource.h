#pragma once
// The keyboard the user writes with: the language of the current input mode, and a signal when it
// changes. The desktop follows the input method's locale (QInputMethod); tests switch it by hand
// (FakeDevice.h). Main thread.
#include "Platform/Reactive/Publisher.h"

#include <QLocale>

#include <memory>
#include <optional>
#include <variant>

namespace Platform::Device {

class InputModeSource {
public:
    virtual ~InputModeSource() = default;
    // The primary language of the current input mode; nothing when there is no input method to ask
    // (no graphical application).
    virtual std::optional<QLocale> currentLanguage() const = 0;
    // One signal after each change of the input mode, on the main thread.
    virtual Platform::Publisher<std::monostate> changes() const = 0;
};

// Over the application's QInputMethod and its localeChanged signal.
class QtInputModeSource final : public InputModeSource {
public:
    QtInputModeSource();
    ~QtInputModeSource() override;
    std::optional<QLocale> currentLanguage() const override;
    Platform::Publisher<std::monostate> changes() const override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace Platform::Device
