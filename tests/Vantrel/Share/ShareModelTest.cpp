// The share view model's slice and footer, the private share files, the copy saved where the user
// chose and the file a typed name stands for, the preview's layout engine and the share dialog's
// states.
#include "Platform/Reactive/Published.h"
#include "Support/Await.h"
#include "Support/FileSizeLimit.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"
#include "Vantrel/UI/Share/ConversationPreview.h"
#include "Vantrel/UI/Share/PreviewLayoutEngine.h"
#include "Vantrel/UI/Share/SaveAsPlace.h"
#include "Vantrel/UI/Share/SelectTextSheetModel.h"
#include "Vantrel/UI/Share/ShareFooter.h"
#include "Vantrel/UI/Share/ShareImageFiles.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"
#include "Vantrel/UI/Share/ShareSheetController.h"
#include "Vantrel/UI/Share/ShareTargets.h"
#include "Vantrel/UI/Share/SharedMessages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <sys/stat.h>

using namespace Vantrel;
using Tarvik::Message;
using Role = Message::Role;

namespace {

// "id:group:role" per message, role u (user), a (assistant), s (system), q (browse query), r (browse
// result), t (tool).
Tarvik::MessageList conversation(const QStringList &specs) {
    // A letter missing from this table would not fail but give the enum's zero value, so specs
    // must keep to these six and must have all three parts.
    static const QHash<QString, Role> roles{{"u", Role::user},         {"a", Role::assistant},
                                            {"s", Role::system},       {"q", Role::browseQuery},
                                            {"r", Role::browseResult}, {"t", Role::unknownTool}};
    QList<Message> messages;
    for (const QString &spec : specs) {
        const QStringList parts = spec.split(':');
        // Conversation, time and model are the same for every message, so the slice can depend
        // only on order, id, group and role.
        messages.append(Message(parts[0], "c1", parts[1], roles.value(parts[2]),
                                Message::Markdown{"text " + parts[0]},
                                Tarvik::Instant::fromUnixSeconds(1'700'000'000), true, false, false, false,
                                Message::ModelType::qrm4));
    }
    return Tarvik::MessageList(messages);
}

QStringList ids(const QList<Message> &messages) {
    QStringList result;
    for (const Message &message : messages)
        result << message.id;
    return result;
}

QImage sampleImage() {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    return image;
}

// lstat() describes a link itself instead of following it. If it fails, info stays zeroed and the
// result is 0, which matches none of the modes expected here. The mask drops the file type and
// keeps the permission bits.
mode_t modeOf(const QString &path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

// Each test builds its own models and, where it needs files, its own temporary folder, so they can
// run in any order. The default locale is the one process-wide setting changed directly here, and
// it is put back in the same test.
class ShareModelTest : public QObject {
    Q_OBJECT

private slots:
    void sliceFollowsTheGroupWalks_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QStringList>("expected");
        // Every message has a group of its own here, so the rows show how a prompt and its reply
        // find each other across groups.
        const QStringList pairs{"u1:g1:u", "a1:g2:a", "u2:g3:u", "a2:g4:a"};
        QTest::newRow("reply gets its prompt") << pairs << "a1" << QStringList{"u1", "a1"};
        QTest::newRow("prompt gets its reply") << pairs << "u1" << QStringList{"u1", "a1"};
        QTest::newRow("later reply") << pairs << "a2" << QStringList{"u2", "a2"};
        QTest::newRow("later prompt") << pairs << "u2" << QStringList{"u2", "a2"};
        // r1 and r2 share the group gA, so sharing r2 brings r1 along, and then the prompt before
        // them. The step t lies between them in the list but belongs to gB, so being inside the
        // range is not enough to be taken.
        QTest::newRow("tool step of another group inside the reply's group is left out")
            << QStringList{"u1:g1:u", "r1:gA:a", "t:gB:t", "r2:gA:a"} << "r2"
            << QStringList{"u1", "r1", "r2"};
        // Two browsing steps, each in its own group, stand between the prompt and the reply. The
        // next two rows share the list from either end and get different slices.
        const QStringList steps{"u1:g1:u", "q:gq:q", "r:gr:r", "a1:ga:a"};
        QTest::newRow("steps between prompt and reply") << steps << "a1" << QStringList{"u1", "q", "r", "a1"};
        // Going forward from u1 ends with gq, the first group that is not the user's, so r and a1
        // stay out. Going back from a1 does not stop until the prompt and takes all four.
        QTest::newRow("a prompt takes only the first step's group")
            << steps << "u1" << QStringList{"u1", "q"};
        QTest::newRow("prompt whose reply has not arrived")
            << QStringList{"u1:g1:u", "a1:g2:a", "u2:g3:u"} << "u2" << QStringList{"u2"};
        // A system message is no prompt, so the way back from a1 passes s1 and ends only at the
        // start of the list.
        QTest::newRow("reply without a prompt takes everything before it")
            << QStringList{"s1:g0:s", "a1:g1:a"} << "a1" << QStringList{"s1", "a1"};
        // Going forward, a second user message does not count as the reply: u2 is taken along and
        // the slice ends with a2.
        QTest::newRow("two prompts in a row")
            << QStringList{"u1:g1:u", "u2:g2:u", "a2:g3:a"} << "u1" << QStringList{"u1", "u2", "a2"};
        // Were the first x shared, the slice would be that prompt and its reply, "x" and "a1". All
        // three are expected because the way back starts from the last x.
        QTest::newRow("the later of two equal ids is shared")
            << QStringList{"x:g1:u", "a1:g2:a", "x:g3:a"} << "x" << QStringList{"x", "a1", "x"};
        // An id that is not in the list gives an empty slice, as does an empty list.
        QTest::newRow("unknown id") << pairs << "zz" << QStringList{};
        QTest::newRow("empty list") << QStringList{} << "a1" << QStringList{};
    }
    void sliceFollowsTheGroupWalks() {
        QFETCH(QStringList, list);
        QFETCH(QString, shared);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(sharedMessages(conversation(list), shared)), expected);
    }

    void footerIsUsEnglishWhateverTheLocale() {
        // A default-made QLocale is a copy of the current default, kept so it can be put back.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = shareFooterText(QDateTime(QDate(2023, 6, 5), QTime(12, 0), Qt::LocalTime));
        // Put back before the comparison: a failing QCOMPARE returns from the function at once and
        // would leave German in force for the tests that follow.
        QLocale::setDefault(previous);
        QCOMPARE(text, QStringLiteral("June 5, 2023 \u00B7 Vantrel for iOS"));
    }

    void modelFollowsTheConversationTheUserAndTheClock() {
        QTemporaryDir folder;
        Platform::Published<Tarvik::MessageList> messages(conversation({"u1:g1:u", "a1:g2:a", "u2:g3:u"}));
        Platform::Published<std::optional<Tarvik::User>> user;
        // The clock stands thirty seconds before midnight and moves only when told to, so the date
        // change below does not depend on when the test runs.
        auto clock = std::make_shared<Platform::ManualClock>(
            QDateTime(QDate(2023, 6, 5), QTime(23, 59, 30), Qt::LocalTime));
        ShareMessageViewModel model(
            {user.publisher(), clock, {folder.filePath("share"), {}}, ShareTargets(), [](auto &) {}},
            messages.publisher(), "u2");
        // The footer is there as soon as the model is made. The messages and the user are waited
        // for, as they may arrive through the event loop.
        QCOMPARE(model.footerText(), QStringLiteral("June 5, 2023 \u00B7 Vantrel for iOS"));
        QTRY_COMPARE_WITH_TIMEOUT(ids(model.messages()), QStringList{"u2"}, TestSupport::eventWaitMs);

        // The reply streams in: the slice grows with it.
        messages.set(conversation({"u1:g1:u", "a1:g2:a", "u2:g3:u", "a2:g4:a"}));
        // The brackets around the list keep its comma from splitting the macro's arguments.
        QTRY_COMPARE_WITH_TIMEOUT(ids(model.messages()), (QStringList{"u2", "a2"}), TestSupport::eventWaitMs);
        Tarvik::User someone;
        someone.givenName = "Ada";
        user.set(someone);
        QTRY_COMPARE_WITH_TIMEOUT(model.currentUser(), std::optional(someone), TestSupport::eventWaitMs);

        // Past midnight the footer changes at the next tick, not before.
        QSignalSpy footer(&model, &ShareMessageViewModel::footerTextChanged);
        // From 23:59:30 this leads to 00:00:29 on June 6, so the date has already changed while
        // the minute since the start is one second short.
        clock->advance(std::chrono::seconds(59));
        // Pending events are delivered first, so a count of zero means no signal was sent, not
        // that one is still waiting.
        TestSupport::drainEvents();
        QCOMPARE(footer.count(), 0);
        // Sixty seconds after the start the tick comes, and the footer takes the new date.
        clock->advance(std::chrono::seconds(1));
        QTRY_COMPARE_WITH_TIMEOUT(model.footerText(), QStringLiteral("June 6, 2023 \u00B7 Vantrel for iOS"),
                                  TestSupport::eventWaitMs);
        // One more minute on the same day brings the second signal, although the text is the same.
        clock->advance(std::chrono::seconds(60));
        QTRY_COMPARE_WITH_TIMEOUT(footer.count(), 2,
                                  TestSupport::eventWaitMs); // published again even when unchanged
    }

    // A shared reply wears its own model family's colour, as in the list.
    void aPreviewRowWearsItsModelFamily() {
        for (const auto &[family, name] : {std::pair{Message::ModelType::qrm4, QStringLiteral("qrm4")},
                                           std::pair{Message::ModelType::qrm3_5, QStringLiteral("qrm3_5")}}) {
            // The two messages differ in nothing but the family, so a name fixed for all replies
            // would fail one of the rounds.
            const Message reply("r1", "c1", "g1", Role::assistant, Message::Markdown{"Beams"},
                                Tarvik::Instant::fromUnixSeconds(1'700'000'000), true, false, false, false,
                                family);
            QCOMPARE(ConversationPreview::rowProperties(reply, std::nullopt).value("modelFamily").toString(),
                     name);
        }
    }

    // A shared plug-in call or answer names its plug-in in the header, as in the list, and an answer
    // shows the plug-in's logo when a plug-in cell would load it too; other messages name none.
    void aPreviewRowNamesItsPlugin() {
        const QUrl logo("https://plugins.example.test/weather-desk/logo.png");
        // Each case pairs a message's content with the name and logo its row must carry. A logo
        // that is refused gives an empty URL but leaves the name, as the file URL and the plain
        // http one show. A command names its plug-in without any logo, and plain Markdown has
        // neither.
        const struct {
            Message::Content content;
            QString name;
            QUrl logo;
        } cases[] = {
            {Tarvik::PluginOutput{"Weather Desk", logo, "Sunny, 21 °C"}, "Weather Desk", logo},
            {Tarvik::PluginOutput{"Weather Desk", QUrl("file:///etc/hostname"), "Sunny"}, "Weather Desk", {}},
            {Tarvik::PluginOutput{"Weather Desk", QUrl("http://plugins.example.test/logo.svg"), "Sunny"},
             "Weather Desk",
             {}},
            {Tarvik::PluginCommand{"Weather Desk", "{\"city\": \"Oslo\"}"}, "Weather Desk", {}},
            {Message::Markdown{"Beams"}, {}, {}},
        };
        for (const auto &c : cases) {
            const Message message("p1", "c1", "g1", Role::assistant, c.content,
                                  Tarvik::Instant::fromUnixSeconds(1'700'000'000), true, false, false, false,
                                  Message::ModelType::qrm4);
            // No user is passed, so nothing in these rows can come from one.
            const QVariantMap row = ConversationPreview::rowProperties(message, std::nullopt);
            QCOMPARE(row.value("pluginName").toString(), c.name);
            QCOMPARE(row.value("pluginLogoUrl").toUrl(), c.logo);
        }
    }

    void aBlockedMessageIsNeitherPicturedNorSelectable() {
        // The second flag, false in the other messages built here, is what makes this one blocked.
        Message blocked("b1", "c1", "g1", Role::assistant, Message::Markdown{"the blocked words"},
                        Tarvik::Instant::fromUnixSeconds(1'700'000'000), true, true, false, false,
                        Message::ModelType::qrm4);
        Tarvik::User user;
        user.givenName = "Ada";
        // A user with a name is passed on purpose: the row is the assistant's, so the name must
        // still stay out of it.
        const QVariantMap row = ConversationPreview::rowProperties(blocked, user);
        // The row must show the same replacement text as the function used elsewhere for display.
        // The next check also makes sure that this text does not contain the original words.
        QCOMPARE(row.value("displayContent").toString(), MessageDisplay::displayContent(blocked).text);
        QVERIFY(!row.value("displayContent").toString().contains("blocked words"));
        QCOMPARE(row.value("isBlocked").toBool(), true);
        QCOMPARE(row.value("userName").toString(), QString()); // only the user's own rows name the user
        // The sheet is another way to the text, so it is checked separately: the source made from
        // a blocked message must already hold the replacement.
        const auto source = SelectTextSheetModel::messageSource(blocked);
        QCOMPARE(SelectTextSheetModel::idOf(source), QStringLiteral("message_b1"));
        QVERIFY(
            !std::get<SelectTextSheetModel::MessageSource>(source).content.text.contains("blocked words"));
        // The item source is given the same "b1" as the message. The prefixes keep the two ids
        // apart, so a sheet for an item is not taken for the sheet of its whole message.
        const SelectTextSheetModel::Source item = SelectTextSheetModel::ItemSource{
            "b1", TVKMarkdown::MarkdownItem{TVKMarkdown::MarkdownCode{"x", {}}}};
        QCOMPARE(SelectTextSheetModel::idOf(item), QStringLiteral("markdown_item_b1"));
    }

    void savedFileIsPrivateAndRemoved() {
        QTemporaryDir root;
        const auto logger = std::make_shared<TestSupport::RecordingLogger>();
        // Neither "run" nor "share" exists yet, so saving has to make both folders.
        ShareImageFiles files({root.filePath("run/share"), Logging::Log(logger)});
        const auto first = TestSupport::awaitTask(files.saveImage(sampleImage()));
        QVERIFY(first);
        QCOMPARE(*first, root.filePath("run/share/Screenshot.png"));
        // Only the owner may enter the folder or read the file.
        QCOMPARE(modeOf(root.filePath("run/share")), mode_t(0700));
        QCOMPARE(modeOf(*first), mode_t(0600));
        // Reading the size back shows that a whole PNG was written, not just a file of that name.
        QCOMPARE(QImage(*first).size(), QSize(40, 30));

        // A second share replaces the same file and it is remembered once, so the clean-up removes it
        // once and reports no failure.
        const auto second = TestSupport::awaitTask(files.saveImage(sampleImage()));
        QCOMPARE(second, first);
        // Both saves gave the same path, and listing it twice would make the clean-up fail on its
        // second removal.
        QCOMPARE(files.temporaryFiles(), QStringList{*first});
        files.removeTemporaryFiles();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(*first), TestSupport::eventWaitMs);
        // An error reported late would still be on its way, so events are delivered before the log
        // is found empty.
        TestSupport::drainEvents();
        QCOMPARE(logger->lines(), QStringList{});
        QCOMPARE(files.temporaryFiles(), QStringList{});
    }

    void aFileRemovedElsewhereIsReportedOnce() {
        QTemporaryDir root;
        const auto logger = std::make_shared<TestSupport::RecordingLogger>();
        ShareImageFiles files({root.filePath("share"), Logging::Log(logger)});
        const auto path = TestSupport::awaitTask(files.saveImage(sampleImage()));
        // The file goes without files knowing of it, so its path is still remembered and the
        // clean-up will try to remove it.
        QVERIFY(path && QFile::remove(*path));
        files.removeTemporaryFiles();
        TestSupport::drainEvents();
        // The failed removal leaves exactly one line, and nothing is thrown or returned to the
        // caller.
        QCOMPARE(logger->lines(), QStringList{"error: Error deleting shared screenshot file"});
    }

    void nothingIsWrittenThroughALinkOrIntoAnUnwritableFolder_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("link at the file") << "file-link";
        QTest::newRow("link in place of the folder") << "folder-link";
        // A file where a parent folder belongs: no folder can be made (permissions do not stop root).
        QTest::newRow("folder cannot be made") << "unwritable";
    }
    void nothingIsWrittenThroughALinkOrIntoAnUnwritableFolder() {
        QFETCH(QString, setup);
        QTemporaryDir root;
        // In the "unwritable" case the parent "blocked" is made a plain file further down, so no
        // folder can be created below it.
        const QString folder =
            setup == "unwritable" ? root.filePath("blocked/share") : root.filePath("share");
        const QString outside = root.filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        // The victim has the very name a share writes. Following the link at the file, or the link
        // in place of the folder, would therefore end at this file and replace its four bytes.
        QFile victim(outside + "/Screenshot.png");
        QVERIFY(victim.open(QIODevice::WriteOnly) && victim.write("kept") == 4);
        victim.close();
        if (setup == "file-link") {
            // The folder is made for its owner alone, like one the share code makes itself, so the
            // link inside is the only thing out of order in this case.
            QVERIFY(QDir().mkpath(folder) &&
                    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QFile::link(victim.fileName(), folder + "/Screenshot.png"));
        } else if (setup == "folder-link") {
            // The link takes the folder's own name, so no folder may be made there first.
            QVERIFY(QFile::link(outside, folder));
        } else {
            QFile blocker(root.filePath("blocked"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const auto logger = std::make_shared<TestSupport::RecordingLogger>();
        ShareImageFiles files({folder, Logging::Log(logger)});
        const auto saved = TestSupport::awaitTask(files.saveImage(sampleImage()));
        QCOMPARE(saved, std::nullopt);
        QCOMPARE(logger->lines(), QStringList{"error: Error saving shared screenshot file"});
        // A save that failed is not remembered. Otherwise the clean-up would go after a file that
        // was never written, or after the link.
        QCOMPARE(files.temporaryFiles(), QStringList{});
        // The victim is read by its real path, not through the link, and must still hold what was
        // put there. In all three cases the outcome is the same: no path, one line in the log and
        // an untouched file.
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("kept"));
    }

    void anImageWithoutPngGivesNothingSilently() {
        QTemporaryDir root;
        const auto logger = std::make_shared<TestSupport::RecordingLogger>();
        ShareImageFiles files({root.filePath("share"), Logging::Log(logger)});
        // A null image cannot be encoded as PNG. That gives no path, like a failed write, but it
        // counts as nothing to save and is not logged as an error.
        QCOMPARE(TestSupport::awaitTask(files.saveImage(QImage())), std::nullopt);
        QCOMPARE(logger->lines(), QStringList{});
    }

    void aWriteThatEndsAfterTheCleanUpLeavesNoFile() {
        QTemporaryDir root;
        ShareImageFiles files({root.filePath("share"), {}});
        // The task is kept and not yet awaited, so the clean-up is asked for before the save has
        // handed over its path. The save then gives no path, and whatever it wrote must be gone
        // too.
        auto saving = files.saveImage(sampleImage());
        files.removeTemporaryFiles();
        QCOMPARE(TestSupport::awaitTask(std::move(saving)), std::nullopt);
        TestSupport::drainEvents();
        QVERIFY(!QFile::exists(root.filePath("share/Screenshot.png")));
    }

    // A full disk fails "Save image as": the failure is logged, and what the user had at the chosen
    // place keeps its content, with nothing left beside it.
    void savingAsOnAFullDiskKeepsTheUsersFile() {
        QTemporaryDir root;
        const QString shared = root.filePath("Screenshot.png");
        const QString chosen = root.filePath("mine.png");
        // Both files are written before the limit is set, since the source with its 5000 bytes is
        // itself larger than the limit allows.
        for (const auto &[path, bytes] : {std::pair{shared, QByteArray(5'000, 'p')},
                                          std::pair{chosen, QByteArray("the user's own picture")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const auto logger = std::make_shared<TestSupport::RecordingLogger>();
        const ShareTargets targets([](const QUrl &) { return true; }, Logging::Log(logger));
        {
            // The copy needs 5000 bytes and a file may have only 4096, so writing fails partway
            // and not at the start. The block keeps the limit to this one call.
            TestSupport::FileSizeLimit fullDisk(4'096);
            QVERIFY(!TestSupport::awaitTask(targets.saveAs(shared, QUrl::fromLocalFile(chosen))));
        }
        QFile kept(chosen);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's own picture"));
        // Hidden files are listed too, so a half-written temporary file with a leading dot would
        // show up. The order is QDir's own, by name without regard to case, which puts "mine.png"
        // first.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"mine.png", "Screenshot.png"}));
        QCOMPARE(logger->lines(), QStringList{"error: Error saving shared screenshot file"});
    }

    // What a name typed into "Save image as…" stands for, the folder shown being /shown.
    void aTypedNameStandsForAFile_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file"); // "~" for the home folder; empty: no file
        QTest::newRow("a bare name, given the suffix") << "trip"
                                                       << "/shown/trip.png";
        // Spaces around the name are dropped, and a suffix the user typed is kept even when it is
        // not "png".
        QTest::newRow("a name with a suffix of its own") << "  trip.jpeg "
                                                         << "/shown/trip.jpeg";
        // The detour through "sub" is taken out of the path, so the result is the plain file in
        // the shown folder.
        QTest::newRow("a relative path") << "sub/../trip.png"
                                         << "/shown/trip.png";
        // An absolute path leaves the shown folder aside but is still given the missing suffix.
        QTest::newRow("an absolute path") << "/elsewhere/mine"
                                          << "/elsewhere/mine.png";
        QTest::newRow("under the home folder") << "~/mine.png"
                                               << "~/mine.png";
        // Nothing is left once the spaces are dropped, so there is no name to add a suffix to;
        // ".png" alone would be wrong.
        QTest::newRow("nothing") << "   "
                                 << "";
        // A closing slash names a folder. So do ".." and "~" below, and none of them may be turned
        // into a file by adding the suffix.
        QTest::newRow("a folder's name") << "/elsewhere/"
                                         << "";
        QTest::newRow("the parent folder") << ".."
                                           << "";
        QTest::newRow("the home folder") << "~"
                                         << "";
    }
    void aTypedNameStandsForAFile() {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        // Only the expected path is expanded here. The typed text goes in with its "~", so
        // resolve() has to find the home folder itself.
        if (file.startsWith(u'~'))
            file.replace(0, 1, QDir::homePath());
        QCOMPARE(SaveAsPlace::resolve(typed, QStringLiteral("/shown")), file);
    }

    void theSuggestedNameIsOneNotTaken() {
        QTemporaryDir folder;
        QCOMPARE(SaveAsPlace::suggestedName(folder.path()), QStringLiteral("Vantrel Screenshot.png"));
        // The first name carries no number and counting starts at 2, so with both of these taken
        // the next free one is 3. Empty files are enough, as it is the name that counts.
        for (const char *taken : {"Vantrel Screenshot.png", "Vantrel Screenshot 2.png"}) {
            QFile file(folder.filePath(QLatin1String(taken)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(SaveAsPlace::suggestedName(folder.path()), QStringLiteral("Vantrel Screenshot 3.png"));
    }

    void compressionLayoutTilesOrCentres_data() {
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<qreal>("available");
        QTest::addColumn<QList<qreal>>("tops");
        QTest::addColumn<QList<qreal>>("frameHeights");
        // The heights add up to 50, which leaves 50 of the 100 free. Half of that goes above, so
        // the first frame starts at 25 and the second at 25 + 20 = 45.
        QTest::newRow("fits: natural heights, centred")
            << QList<qreal>{20, 30} << qreal(100) << QList<qreal>{25, 45} << QList<qreal>{20, 30};
        // 400 has to go into 200, so every height is halved: 100 becomes 50 and 300 becomes 150,
        // one right below the other from the top edge.
        QTest::newRow("too tall: bands proportional to heights")
            << QList<qreal>{100, 300} << qreal(200) << QList<qreal>{0, 50} << QList<qreal>{50, 150};
        // With a sum of zero there is nothing to divide in proportion. The stack counts as
        // fitting, and both frames lie at the middle, 80 / 2 = 40.
        QTest::newRow("all zero: centred with no height")
            << QList<qreal>{0, 0} << qreal(80) << QList<qreal>{40, 40} << QList<qreal>{0, 0};
    }
    void compressionLayoutTilesOrCentres() {
        QFETCH(QList<qreal>, heights);
        QFETCH(qreal, available);
        QFETCH(QList<qreal>, tops);
        QFETCH(QList<qreal>, frameHeights);
        QList<QSizeF> sizes;
        for (qreal h : heights)
            sizes << QSizeF(50, h);
        // The width of 50 is the same for each size and is not checked; the test is about tops and
        // heights.
        const auto frames = compressionLayout(sizes, available);
        QCOMPARE(frames.size(), sizes.size());
        for (qsizetype i = 0; i < frames.size(); ++i) {
            QCOMPARE(frames[i].top(), tops[i]);
            QCOMPARE(frames[i].height(), frameHeights[i]);
        }
    }

    void scaleSearchStepsByEightyFivePercent() {
        // Each message is as tall as 60 px of text at width 300; a narrower width wraps it taller.
        QList<qreal> widths;
        // The callback stands in for the real message views. It notes each width it is asked for,
        // so the test can count the measurements as well as check the result.
        PreviewLayoutEngine engine([&](qsizetype, qreal width) {
            widths << width;
            return QSizeF(width, 60 * 300 / width);
        });
        engine.setMessageIds({"a", "b"});
        // At 1.0 the stack is 120 high in 100: a miss. At 0.85 the virtual card is 352.9 x 117.6 and
        // the stack 102: it fits.
        const qreal s = engine.scale(QSizeF(300, 100));
        QCOMPARE(s, 0.85);
        // Two tries with two messages each make four measurements.
        QCOMPARE(widths.size(), 4);
        // The layout after the search measures nothing again.
        const auto layout = engine.layout(QSizeF(300, 100));
        QVERIFY(layout);
        QCOMPARE(layout->scale, 0.85);
        // The sizes from the successful try are used again, so laying out the card costs no
        // further measuring.
        QCOMPARE(widths.size(), 4);
        QCOMPARE(layout->frames.size(), 2);
    }

    void scaleSearchStopsAfterSixteenTries() {
        int measured = 0;
        // No card is high enough for this message, so every try fails and only the limit on tries
        // ends the search.
        PreviewLayoutEngine engine([&](qsizetype, qreal) {
            ++measured;
            return QSizeF(10, 1e9);
        });
        engine.setMessageIds({"a"});
        // The sixteen tries run from 1.0 down to 0.85 to the power of 15. The result is one step
        // further, about 0.074, and is used without being measured, so the content may still be
        // too tall at that scale.
        QCOMPARE(engine.scale(QSizeF(300, 100)), qPow(0.85, 16));
        QCOMPARE(measured, 16);
    }

    void widthHysteresisKeepsScaleAndSizes() {
        int measured = 0;
        PreviewLayoutEngine engine([&](qsizetype, qreal) {
            ++measured;
            return QSizeF(10, 20);
        });
        engine.setMessageIds({"a"});
        // A height of 20 fits into 100 at full size, so the first try succeeds with a single
        // measurement.
        QCOMPARE(engine.scale(QSizeF(300, 100)), 1.0);
        QCOMPARE(measured, 1);
        // Less than 0.5 keeps the scale; a height change alone too.
        engine.scale(QSizeF(300.49, 10));
        // The width moved by 0.49 only. The height of 10 would be too little for the message's 20,
        // yet the scale is not searched again, because width alone decides that.
        QCOMPARE(measured, 1);
        // Exactly 0.5 searches again, but the measuring width moved by only 0.5: the sizes stay.
        engine.scale(QSizeF(300.5, 100));
        // Two thresholds are at work: one for searching the scale again, one for measuring again.
        // A move of 0.5 reaches the first but not the second.
        QCOMPARE(measured, 1);
        // A greater move measures again.
        engine.scale(QSizeF(301.2, 100));
        // The width is now 1.2 away from the 300 that was measured, and 0.7 from the last one
        // searched.
        QCOMPARE(measured, 2);
        // New messages drop everything.
        engine.setMessageIds({"a"});
        engine.scale(QSizeF(301.2, 100));
        // The id and the width are the same as before, yet the message is measured again: setting
        // the ids clears the stored sizes without comparing, so new content under an old id is not
        // shown with old measures.
        QCOMPARE(measured, 3);
        // A card without width has no layout, which is told apart from a layout with no frames.
        QCOMPARE(engine.layout(QSizeF(0, 100)), std::nullopt);
    }

    void shareSheetStates_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("presented");
        QTest::addColumn<bool>("didComplete");
        QTest::addColumn<bool>("showing");
        // The signals in the order they came: P for presented, S for showing, D for didComplete. A
        // bar stands between two steps, so a step that sends nothing leaves its place empty.
        QTest::addColumn<QString>("changes");
        // When the dialog ends by itself, showing changes before presented does. A completed
        // choice adds D at the very end, so whoever hears it finds the other two already settled.
        QTest::newRow("close without a choice") << "present close" << false << false << false << "P S | S P";
        QTest::newRow("a completed choice") << "present complete" << false << true << false << "P S | S P D";
        // Cancelling inside a chosen target only leads back to the dialog. No state changes, and
        // nothing follows the bar.
        QTest::newRow("chosen then cancelled stays up")
            << "present cancel" << true << false << true << "P S |";
        // The cancelled attempt leaves no trace: the later completion sends the same signals as
        // one that came directly.
        QTest::newRow("cancelled, then completed")
            << "present cancel complete" << false << true << false << "P S | | S P D";
        QTest::newRow("two requests, one dialog") << "present present" << true << false << true << "P S |";
        // Taken back from outside, the order is the reverse of the dialog's own ending: presented
        // changes first and showing follows. D is missing because nobody chose anything.
        QTest::newRow("the screen takes it back: no completion")
            << "present dismiss" << false << false << false << "P S | P S";
        // finish() without a dialog on screen changes nothing, so an outcome that comes too early
        // or twice cannot mark a share as completed.
        QTest::newRow("an outcome without a dialog is ignored")
            << "complete" << false << false << false << "";
    }
    void shareSheetStates() {
        QFETCH(QString, steps);
        QFETCH(bool, presented);
        QFETCH(bool, didComplete);
        QFETCH(bool, showing);
        QFETCH(QString, changes);
        ShareSheetController sheet;
        QStringList log;
        // The signals are connected before the first step, so the log also holds those of the
        // first opening.
        connect(&sheet, &ShareSheetController::presentedChanged, [&] { log << "P"; });
        connect(&sheet, &ShareSheetController::didCompleteChanged, [&] { log << "D"; });
        connect(&sheet, &ShareSheetController::showingChanged, [&] { log << "S"; });
        for (const QString &step : steps.split(' ')) {
            // The bar goes in before a step, and only when something has been logged, so the first
            // step has none in front of it.
            if (!log.isEmpty())
                log << "|";
            if (step == "present")
                sheet.setPresented(true);
            else if (step == "dismiss")
                sheet.setPresented(false);
            else if (step == "close")
                sheet.finish(ShareSheetController::Outcome::closedWithoutChoice);
            else if (step == "complete")
                sheet.finish(ShareSheetController::Outcome::completed);
            else if (step == "cancel")
                sheet.finish(ShareSheetController::Outcome::cancelled);
        }
        QCOMPARE(sheet.isPresented(), presented);
        QCOMPARE(sheet.didComplete(), didComplete);
        QCOMPARE(sheet.isShowing(), showing);
        // Comparing the whole log checks the order of the signals and that none was sent twice,
        // which the three final states alone would not show.
        QCOMPARE(log.join(' ').trimmed(), changes);
    }
};

VANTREL_GUI_TEST_CLASS(ShareModelTest)
#include "ShareModelTest.moc"
