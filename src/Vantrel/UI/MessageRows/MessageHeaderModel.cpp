/*
 * Builds an Author and a User from the values QML has set, lets MessageHeaderLook work out the
 * header and its background, and keeps both for the getters. Each setter that changes a value runs
 * update, so the result is recomputed in full after every single input.
 */
#include "Vantrel/UI/MessageRows/MessageHeaderModel.h"

namespace Vantrel {

MessageHeaderModel::MessageHeaderModel(QObject *parent)
    : QObject(parent) {}

QString MessageHeaderModel::icon() const {
    using Look = MessageHeaderLook::Icon;
    switch (header_.icon) {
    case Look::none:
        return QStringLiteral("none");
    case Look::assistantLogo:
        return QStringLiteral("logo");
    case Look::remote:
        return QStringLiteral("remote");
    case Look::pluginLogo:
        return QStringLiteral("pluginLogo");
    }
    return QStringLiteral("none");
}

void MessageHeaderModel::update() {
    std::optional<MessageHeaderLook::Author> author;
    if (hasMessage_) {
        author = MessageHeaderLook::Author{};
        // A raw role that maps to nothing counts as an unknown tool, shown as "Tool" on red.
        author->role = Tarvik::roleFromRawValue(authorRole_).value_or(Tarvik::Message::Role::unknownTool);
        author->model = model_ == QLatin1String("qrm4") ? Tarvik::Message::ModelType::qrm4
                                                        : Tarvik::Message::ModelType::qrm3_5;
        author->pluginOutput = !pluginName_.isEmpty();
        author->pluginName = pluginName_;
        if (!pluginLogoUrl_.isEmpty())
            author->pluginLogoURL = pluginLogoUrl_;
    }
    Tarvik::User user;
    if (!userName_.isEmpty())
        user.givenName = userName_;
    if (!userPictureUrl_.isEmpty())
        user.pictureURL = userPictureUrl_;
    const MessageHeaderLook::Header next = MessageHeaderLook::header(author, user);
    const QColor background =
        author ? MessageHeaderLook::iconBackground(*author, dark_) : QColor(Qt::transparent);
    // The background is compared too, since a change of scheme can alter it alone.
    if (next == header_ && background == background_)
        return;
    // Stored before the signal, because its handlers read the getters.
    header_ = next;
    background_ = background;
    emit headerChanged();
}

} // namespace Vantrel
