#pragma once
// The languages voice input can be told to expect, and the user's choice among them or automatic
// detection: its identifier (what the settings store), the name shown for it, the order the choices
// are offered in, and how a stored code becomes a choice again. Plain values; any thread.
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace Vantrel {

enum class VeliskLanguage {
    arabic,
    bosnian,
    bulgarian,
    catalan,
    chinese,
    croatian,
    czech,
    danish,
    dutch,
    english,
    finnish,
    french,
    galician,
    german,
    greek,
    hindi,
    hungarian,
    indonesian,
    italian,
    japanese,
    korean,
    macedonian,
    malay,
    norwegian,
    polish,
    portuguese,
    romanian,
    russian,
    slovak,
    spanish,
    tagalog,
    tamil,
    thai,
    turkish,
    swedish,
    ukrainian,
    vietnamese
};

namespace VeliskLanguages {
// Every language, in declaration order.
const std::array<VeliskLanguage, 37> &allCases();
// The two-letter code (ISO 639-1); read from a fixed table, so nothing is allocated.
QLatin1String rawValue(VeliskLanguage language);
// The language whose code is exactly code (case-sensitive, no region).
std::optional<VeliskLanguage> fromRawValue(QStringView code);
} // namespace VeliskLanguages

// The device's locale as voice input reads it: the identifier ("en_SG") and the language code ("en").
// QLocale::system().name() drops the codeset and any modifier ("en_SG.UTF-8@euro" reads "en_SG"), so
// the app's provider reads the environment itself.
struct LocaleInfo {
    QString identifier;
    std::optional<QString> languageCode;
};
using LocaleProvider = std::function<LocaleInfo()>;
// The locale of the process, from LC_ALL, LC_MESSAGES or LANG as set (without the codeset, with any
// modifier kept), the language code being the part before "_".
LocaleInfo systemLocale();

class VeliskLanguagePreference {
public:
    static VeliskLanguagePreference autoDetect() { return VeliskLanguagePreference(std::monostate{}); }
    static VeliskLanguagePreference language(VeliskLanguage language) {
        return VeliskLanguagePreference(language);
    }

    // From the stored code: a known code gives that language; "auto", an unknown code, and nothing
    // stored give automatic detection, except that nothing stored on a device whose locale is exactly
    // one of those that use the device language gives the device language.
    static VeliskLanguagePreference fromCode(const std::optional<QString> &code,
                                             const LocaleProvider &locale = systemLocale);
    // autoDetect first, then every language in the English alphabetical order of its name.
    static std::vector<VeliskLanguagePreference> allCases();

    bool isAutoDetect() const { return std::holds_alternative<std::monostate>(value_); }
    std::optional<VeliskLanguage> chosenLanguage() const;
    // "auto" or the code.
    QString id() const;
    // "Auto-Detect", or the language's English name (its code when it has none).
    QString displayName() const;

    bool operator==(const VeliskLanguagePreference &) const = default;

private:
    explicit VeliskLanguagePreference(std::variant<std::monostate, VeliskLanguage> value)
        : value_(value) {}
    std::variant<std::monostate, VeliskLanguage> value_;
};

} // namespace Vantrel
