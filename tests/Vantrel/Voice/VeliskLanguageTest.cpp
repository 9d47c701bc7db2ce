// The voice languages: codes, the offered order, the shown names and how a stored code (or none, by
// the device's locale) becomes a choice.
#include "Vantrel/Voice/VeliskLanguage.h"
#include "Support/TestMain.h"

#include <QSet>
#include <QTest>

using namespace Vantrel;

// Pins down three steps that build on each other: the strict lookup of a code, the list of choices
// made from the language table, and the fallback from a stored code to the device's locale. Most
// tests pass their input in directly, the locale through a provider function. Two change
// process-wide state instead, the default QLocale and the LC_ALL variable, and each puts it back
// before comparing what it read. This matters because a failed QCOMPARE leaves the function at
// once.
class VeliskLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void aCodeFindsItsLanguageExactly_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("found"); // the id of the language found, empty for none
        QTest::newRow("no") << "no"
                            << "no";
        QTest::newRow("sv") << "sv"
                            << "sv";
        QTest::newRow("empty") << ""
                               << "";
        // The lookup is case-sensitive, and as the next row shows it does not cut a region off:
        // "en_US" is not taken as "en".
        QTest::newRow("capitals") << "EN"
                                  << "";
        QTest::newRow("with a region") << "en_US"
                                       << "";
        QTest::newRow("a code outside the table") << "xx"
                                                  << "";
    }
    void aCodeFindsItsLanguageExactly() {
        QFETCH(QString, code);
        QFETCH(QString, found);
        const auto language = VeliskLanguages::fromRawValue(code);
        // A missing language becomes a null QString, which Qt counts as equal to the empty string
        // in the table.
        QCOMPARE(language ? QString(VeliskLanguages::rawValue(*language)) : QString(), found);
    }

    void theChoicesComeAutoDetectFirstThenByEnglishName() {
        const auto all = VeliskLanguagePreference::allCases();
        // Automatic detection plus 37 languages; a language added to the table changes both this
        // number and the 37 below.
        QCOMPARE(all.size(), std::size_t(38));
        QCOMPARE(all.front().id(), QStringLiteral("auto"));
        QCOMPARE(all.front().displayName(), QStringLiteral("Auto-Detect"));
        QSet<QString> ids;
        QStringList names;
        // Starts at 1 to leave out automatic detection, which has no language code and stands
        // outside the alphabetical order.
        for (std::size_t i = 1; i < all.size(); ++i) {
            ids << all[i].id();
            names << all[i].displayName();
        }
        QSet<QString> codes;
        for (const VeliskLanguage language : VeliskLanguages::allCases())
            codes << QString(VeliskLanguages::rawValue(language));
        QCOMPARE(codes.size(), 37);
        // The 37 entries after the first have the same set of ids as the 37 distinct codes, so no
        // language is missing and none is offered twice.
        QCOMPARE(ids, codes);
        QCOMPARE(names.first(), QStringLiteral("Arabic"));
        QCOMPARE(names.last(), QStringLiteral("Vietnamese"));
        // Swedish comes before Tagalog and Turkish here, though not in declaration order.
        QVERIFY(names.indexOf(QStringLiteral("Swedish")) < names.indexOf(QStringLiteral("Tagalog")));
        QVERIFY(names.indexOf(QStringLiteral("Tagalog")) < names.indexOf(QStringLiteral("Turkish")));
        // QString::compare goes by character values and not by the locale's collation, so the
        // expected order is the same on every device.
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, sorted);
    }

    void theNamesAreEnglishWhateverTheDeviceLanguage() {
        // A default-constructed QLocale takes the current default, which makes this the copy to
        // restore.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        const QString name = VeliskLanguagePreference::language(VeliskLanguage::english).displayName();
        // Restored before the comparison, so a failure cannot leave the later tests running in
        // Japanese.
        QLocale::setDefault(before);
        QCOMPARE(name, QStringLiteral("English"));
        QCOMPARE(VeliskLanguagePreference::language(VeliskLanguage::norwegian).displayName(),
                 QStringLiteral("Norwegian"));
    }

    void aStoredCodeBecomesAChoice_data() {
        // The optional keeps "nothing stored" apart from a stored text; the locale counts just in
        // the first case.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("id");
        const std::optional<QString> none;
        // A stored code wins over the locale, which alone would have given "en".
        QTest::newRow("sv") << std::optional<QString>(QStringLiteral("sv")) << "en_SG"
                            << "sv";
        QTest::newRow("auto") << std::optional<QString>(QStringLiteral("auto")) << "en_SG"
                              << "auto";
        // An unknown code is no error: the choice falls back to automatic detection.
        QTest::newRow("a code outside the table") << std::optional<QString>(QStringLiteral("xx")) << "fr_FR"
                                                  << "auto";
        // The one row where the locale picks a language. The rows below change the region, the
        // language or the modifier in turn, and each gives "auto".
        QTest::newRow("nothing, en_SG") << none << "en_SG"
                                        << "en";
        QTest::newRow("nothing, en_US") << none << "en_US"
                                        << "auto";
        QTest::newRow("nothing, en_GB") << none << "en_GB"
                                        << "auto";
        QTest::newRow("nothing, another language of the region") << none << "zh_SG"
                                                                 << "auto";
        QTest::newRow("nothing, en_SG with a modifier") << none << "en_SG@euro"
                                                        << "auto";
        QTest::newRow("nothing, no locale") << none << ""
                                            << "auto";
    }
    void aStoredCodeBecomesAChoice() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, locale);
        QFETCH(QString, id);
        // The language is the part before the first underscore, so "zh_SG" gives "zh" and an empty
        // locale gives none. "en_SG@euro" still gives "en", which means its row can differ from
        // plain "en_SG" only by the full identifier.
        const LocaleProvider device = [locale] {
            const QString language = locale.section(u'_', 0, 0);
            return LocaleInfo{locale, language.isEmpty() ? std::nullopt : std::optional<QString>(language)};
        };
        QCOMPARE(VeliskLanguagePreference::fromCode(stored, device).id(), id);
    }

    // The environment's locale keeps its modifier, so "en_SG" with one is not "en_SG".
    void theSystemLocaleDropsOnlyTheCodeset_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<std::optional<QString>>("language");
        QTest::newRow("plain") << "en_SG"
                               << "en_SG" << std::optional<QString>(QStringLiteral("en"));
        QTest::newRow("a codeset") << "en_SG.UTF-8"
                                   << "en_SG" << std::optional<QString>(QStringLiteral("en"));
        QTest::newRow("a codeset and a modifier")
            << "en_SG.UTF-8@euro"
            << "en_SG@euro" << std::optional<QString>(QStringLiteral("en"));
        // "C" stays as the identifier but names no language, so the code is absent and not "C".
        QTest::newRow("C") << "C"
                           << "C" << std::optional<QString>();
    }
    void theSystemLocaleDropsOnlyTheCodeset() {
        QFETCH(QString, lang);
        QFETCH(QString, identifier);
        QFETCH(std::optional<QString>, language);
        const QByteArray all = qgetenv("LC_ALL");
        // LC_ALL takes precedence over the other locale variables, so the machine's own LANG does
        // not affect the result.
        qputenv("LC_ALL", lang.toLocal8Bit());
        const LocaleInfo info = systemLocale();
        // Put back before the comparisons, since a failing one returns early and would leave the
        // test's locale in the environment.
        qputenv("LC_ALL", all);
        QCOMPARE(info.identifier, identifier);
        QCOMPARE(info.languageCode, language);
    }
};

VANTREL_TEST_CLASS(VeliskLanguageTest)
#include "VeliskLanguageTest.moc"
