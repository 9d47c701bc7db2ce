// The app's two shortcuts: their intents' values, their phrases in order with the name and model
// filled in, the image and the tile.
#include "VantrelApp/Intents/VantrelShortcuts.h"

#include "Support/TestMain.h"

#include <QTest>

using VantrelApp::AppShortcut;
using VantrelApp::VantrelShortcuts;

namespace {

// Fills in every phrase with the same app name and model. A phrase without a place for the model
// ignores it, so "Deep" appears in the result only where the phrase uses it.
QStringList said(const AppShortcut &shortcut) {
    QStringList phrases;
    for (const auto &phrase : shortcut.phrases)
        phrases << phrase.text(QStringLiteral("Vantrel"), QStringLiteral("Deep"));
    return phrases;
}

} // namespace

class VantrelShortcutsTest : public QObject {
    Q_OBJECT

private slots:
    void twoContinuousShortcuts() {
        const QList<AppShortcut> shortcuts = VantrelShortcuts::appShortcuts();
        // QCOMPARE leaves the function when it fails, so the at(0) and at(1) below are reached
        // only with two entries in the list.
        QCOMPARE(shortcuts.size(), 2);
        QCOMPARE(said(shortcuts.at(0)),
                 (QStringList{"Ask Vantrel", "Send a question to Vantrel", "Query Vantrel", "Tell Vantrel"}));
        // The order is part of the check: four phrases without a model, then the same four again
        // ending in "using Deep".
        QCOMPARE(
            said(shortcuts.at(1)),
            (QStringList{"Start a new chat with Vantrel", "Start a new conversation with Vantrel",
                         "New chat with Vantrel", "New conversation with Vantrel",
                         "Start a new chat with Vantrel using Deep",
                         "Start a new conversation with Vantrel using Deep",
                         "New chat with Vantrel using Deep", "New conversation with Vantrel using Deep"}));
        // The position decides the meaning here: the first shortcut asks without the new chat
        // flag, the second sets it.
        QVERIFY(!shortcuts.at(0).newChat);
        QVERIFY(shortcuts.at(1).newChat);
        for (const AppShortcut &shortcut : shortcuts) {
            QVERIFY(shortcut.continuous);
            QCOMPARE(shortcut.systemImageName, QStringLiteral("circle.fill"));
            // The short title must stay unset in both shortcuts.
            QVERIFY(!shortcut.shortTitle);
        }
        // Only the new chat names a model.
        for (const auto &phrase : shortcuts.at(0).phrases)
            QVERIFY(!phrase.usesModel());
        QCOMPARE(VantrelShortcuts::shortcutTileColor, QStringLiteral("teal"));
    }
};

VANTREL_TEST_CLASS(VantrelShortcutsTest)
#include "VantrelShortcutsTest.moc"
