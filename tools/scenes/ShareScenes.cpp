/*
 * Publishes one prompt, one reply and a user from the constructor, and makes the share and
 * select-text models for QML. The share model follows the published values, while the select-text
 * model is given the reply's text directly. Both name the reply by the id "a1", which must stay
 * the same in all three places.
 */
#include "ShareScenes.h"

#include <QDir>

namespace {

using Tarvik::Message;

const QString reply =
    QStringLiteral("Here is a simple plan for a calm **Saturday morning**:\n\n"
                   "1. Wake up without an alarm and open the curtains.\n"
                   "2. Make a pot of tea and write down three things to do.\n"
                   "3. Take a short walk before the shops open.\n\n"
                   "| Time | Activity |\n|---|---|\n| Early morning | Tea and `notes` |\n| 9:00 | Walk |\n\n"
                   "```python\nplan = [\"tea\", \"notes\", \"walk\"]\nprint(\", \".join(plan))\n```\n");

// The third argument is derived from the id: "a1" gives "g-a1". The instant is 5 June 2023, 12:00
// UTC, the same for both messages.
Message message(const QString &id, Message::Role role, const QString &text) {
    return Message(id, QStringLiteral("scene"), QStringLiteral("g-") + id, role, Message::Markdown{text},
                   Tarvik::Instant::fromUnixSeconds(1'685'966'400), true, false, false, false,
                   Message::ModelType::qrm4);
}

} // namespace

ShareScenes::ShareScenes() {
    messages_.set(Tarvik::MessageList({message(QStringLiteral("u1"), Message::Role::user,
                                               QStringLiteral("Plan a calm Saturday morning for me.")),
                                       message(QStringLiteral("a1"), Message::Role::assistant, reply)}));
    Tarvik::User user;
    user.givenName = QStringLiteral("Ada");
    user.familyName = QStringLiteral("Quill");
    user_.set(user);
}
ShareScenes::~ShareScenes() = default;

Vantrel::ShareMessageViewModel *ShareScenes::shareModel() {
    // Noon in the machine's own zone, so the clock reads 12:00 on 5 June wherever the scenes run.
    auto clock =
        std::make_shared<Platform::ManualClock>(QDateTime(QDate(2023, 6, 5), QTime(12, 0), Qt::LocalTime));
    // filePath() only joins the names; it does not create the "share" folder.
    return new Vantrel::ShareMessageViewModel({user_.publisher(),
                                               std::move(clock),
                                               {folder_.filePath(QStringLiteral("share")), {}},
                                               Vantrel::ShareTargets(),
                                               [](auto &) {}},
                                              messages_.publisher(), QStringLiteral("a1"), this);
}

QString ShareScenes::picturesFolder() {
    const QString pictures = folder_.filePath(QStringLiteral("Pictures"));
    // mkpath() also makes Pictures itself and accepts folders that exist, so calling this again is
    // harmless. The folders go with folder_, so the path is good only while this object lives.
    for (const char *sub : {"Holidays", "Lighthouses", "Screenshots", "Wallpapers"})
        QDir(pictures).mkpath(QLatin1String(sub));
    return pictures;
}

Vantrel::SelectTextSheetModel *ShareScenes::selectTextModel() {
    return new Vantrel::SelectTextSheetModel(
        Vantrel::SelectTextSheetModel::MessageSource{QStringLiteral("a1"),
                                                     {TVKMarkdown::MarkdownContent::Kind::Markdown, reply}},
        {}, this);
}
