/*
 * Ties each voice language to its code and English name through one table, and turns a stored code
 * or the device's locale into a preference. The enum value is the row index, so lookups go by
 * position one way and by scan the other. A stored code is settled against the table alone. Only
 * when nothing is stored does the locale read from the environment count, and then just for the
 * listed locales. The list of choices is sorted by displayed name, with automatic detection put in
 * front.
 */
#include "Vantrel/Voice/VeliskLanguage.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace Vantrel {

namespace {

struct LanguageRow {
    const char *code;
    // The English name. Fixed, as Qt's names of a few codes differ from the usual ones ("no" has none,
    // "zh" depends on the script).
    const char *name;
};

// In the order of VeliskLanguage.
constexpr std::array<LanguageRow, 37> languageRows{{
    {"ar", "Arabic"},     {"bs", "Bosnian"},    {"bg", "Bulgarian"},  {"ca", "Catalan"},   {"zh", "Chinese"},
    {"hr", "Croatian"},   {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},     {"en", "English"},
    {"fi", "Finnish"},    {"fr", "French"},     {"gl", "Galician"},   {"de", "German"},    {"el", "Greek"},
    {"hi", "Hindi"},      {"hu", "Hungarian"},  {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},
    {"ko", "Korean"},     {"mk", "Macedonian"}, {"ms", "Malay"},      {"no", "Norwegian"}, {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},    {"sk", "Slovak"},    {"es", "Spanish"},
    {"tl", "Tagalog"},    {"ta", "Tamil"},      {"th", "Thai"},       {"tr", "Turkish"},   {"sv", "Swedish"},
    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
}};

// The locales whose users get their device language when they never chose one.
const QStringList &localesUsingDeviceLanguage() {
    // Compared as whole identifiers: "en_SG.UTF-8" counts because systemLocale() drops the
    // codeset, while "en_SG@euro" keeps its modifier and does not match.
    static const QStringList identifiers{QStringLiteral("en_SG")};
    return identifiers;
}

} // namespace

const std::array<VeliskLanguage, 37> &VeliskLanguages::allCases() {
    static const auto all = [] {
        std::array<VeliskLanguage, 37> cases{};
        // The cast relies on the enumerators running from 0 to 36 without explicit values or gaps.
        for (std::size_t i = 0; i < cases.size(); ++i)
            cases[i] = VeliskLanguage(i);
        return cases;
    }();
    return all;
}

QLatin1String VeliskLanguages::rawValue(VeliskLanguage language) {
    return QLatin1String(languageRows[std::size_t(language)].code);
}

// The index of the matching row is the enum value: "bs" is found at 1 and gives bosnian. "EN" and
// "en_SG" match no row.
std::optional<VeliskLanguage> VeliskLanguages::fromRawValue(QStringView code) {
    for (std::size_t i = 0; i < languageRows.size(); ++i) {
        if (code == QLatin1String(languageRows[i].code))
            return VeliskLanguage(i);
    }
    return std::nullopt;
}

LocaleInfo systemLocale() {
    QString name;
    // The first variable with a value wins, so LC_ALL overrides the other two; one that is set but
    // empty is passed over.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        name = QString::fromLocal8Bit(qgetenv(variable));
        if (!name.isEmpty())
            break;
    }
    // "en_SG.UTF-8@euro": the codeset goes, the modifier stays a part of the identifier.
    const qsizetype dot = name.indexOf(u'.');
    // For "en_SG.UTF-8@euro" the dot is at 5 and the "@" at 11, which leaves "en_SG" + "@euro".
    if (dot >= 0) {
        const qsizetype at = name.indexOf(u'@', dot);
        name = name.left(dot) + (at >= 0 ? name.mid(at) : QString());
    }
    // Tested after the codeset is gone, so that "C.UTF-8" is also caught here and "C" never passes
    // for a language code.
    if (name.isEmpty() || name == u"C" || name == u"POSIX")
        return {name, std::nullopt};
    // The second cut is for names without a region: "de@euro" has no "_" and comes through the
    // first cut whole.
    const QString language = name.section(u'_', 0, 0).section(u'@', 0, 0);
    return {name, language.isEmpty() ? std::nullopt : std::optional<QString>(language)};
}

VeliskLanguagePreference VeliskLanguagePreference::fromCode(const std::optional<QString> &code,
                                                            const LocaleProvider &locale) {
    // Any stored code settles the matter without asking for the locale. "auto" needs no case of
    // its own, as it matches no row.
    if (code) {
        const auto language = VeliskLanguages::fromRawValue(*code);
        return language ? VeliskLanguagePreference::language(*language) : autoDetect();
    }
    const LocaleInfo device = locale();
    if (!localesUsingDeviceLanguage().contains(device.identifier) || !device.languageCode)
        return autoDetect();
    const auto language = VeliskLanguages::fromRawValue(*device.languageCode);
    return language ? VeliskLanguagePreference::language(*language) : autoDetect();
}

std::vector<VeliskLanguagePreference> VeliskLanguagePreference::allCases() {
    std::vector<VeliskLanguagePreference> languages;
    for (const VeliskLanguage language : VeliskLanguages::allCases())
        languages.push_back(VeliskLanguagePreference::language(language));
    // A fixed locale keeps the order the same whatever the device's language is.
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(languages.begin(), languages.end(),
                     [&collator](const VeliskLanguagePreference &a, const VeliskLanguagePreference &b) {
                         return collator.compare(a.displayName(), b.displayName()) < 0;
                     });
    // Added after the sort, which would otherwise put "Auto-Detect" between Arabic and Bosnian.
    languages.insert(languages.begin(), autoDetect());
    return languages;
}

std::optional<VeliskLanguage> VeliskLanguagePreference::chosenLanguage() const {
    if (const auto *language = std::get_if<VeliskLanguage>(&value_))
        return *language;
    return std::nullopt;
}

// Feeding the result back to fromCode() gives an equal preference, so "auto" must never become a
// language's code.
QString VeliskLanguagePreference::id() const {
    const auto language = chosenLanguage();
    return language ? QString(VeliskLanguages::rawValue(*language)) : QStringLiteral("auto");
}

QString VeliskLanguagePreference::displayName() const {
    const auto language = chosenLanguage();
    if (!language)
        return QStringLiteral("Auto-Detect");
    return QString::fromLatin1(languageRows[std::size_t(*language)].name);
}

} // namespace Vantrel
