/*
 * Turns the text of a browsing command into one alternative of a variant, and that alternative
 * into a Markdown status line. Parsing tries one pattern after another and the first match wins,
 * so the order of the tests is part of the grammar. Only a click also reads the following message,
 * for its error state and the page it reached. Titles and URLs pass through MarkdownEscaping
 * before they are placed in link syntax.
 */
#include "Tarvik/BrowsingCommand.h"

#include "Tarvik/MarkdownEscaping.h"

#include <QRegularExpression>

namespace Tarvik {

namespace {

// Captures are greedy and cross line breaks; the patterns are searched anywhere in the text.
QRegularExpression pattern(const char *text) {
    return QRegularExpression(QString::fromLatin1(text), QRegularExpression::DotMatchesEverythingOption);
}

// Without a next message the click stays empty, which text() shows as a tap on an unnamed link. Of
// the cited pages only the first counts, and its title is kept even when its URL does not parse.
BrowsingCommand::Click clickFrom(const API::ConversationMessage *next) {
    BrowsingCommand::Click click;
    if (!next)
        return click;
    click.didError = next->content.kind() == API::Content::Kind::systemError;
    if (next->metadata && next->metadata->citeMetadata && next->metadata->citeMetadata->metadataList &&
        !next->metadata->citeMetadata->metadataList->isEmpty()) {
        const auto &first = next->metadata->citeMetadata->metadataList->first();
        click.title = first.title;
        click.url = parseURL(first.url);
    }
    return click;
}

QString urlText(const QUrl &url) {
    return MarkdownEscaping::linkTarget(url.toString(QUrl::FullyEncoded));
}

} // namespace

std::optional<QUrl> parseURL(const QString &text) {
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

BrowsingCommand BrowsingCommand::parse(const QString &text, const API::ConversationMessage *next) {
    // For search(cats, recency_days=7) this captures "cats" and "7". The plain search pattern
    // matches the same text with the prompt "cats, recency_days=7", so this one has to be tried
    // first.
    static const QRegularExpression searchWithRecency = pattern(R"(search\((.+), *recency_days=(.+)\))");
    static const QRegularExpression search = pattern(R"(search\((.+)\))");
    static const QRegularExpression quote = pattern(R"(quote\((.+)\))");
    // The .+ needs at least one character between the parentheses, so scroll() with nothing inside
    // ends as Unknown.
    static const QRegularExpression scroll = pattern(R"(scroll\((.+)\))");
    static const QRegularExpression click = pattern(R"(click\((.+)\))");
    static const QRegularExpression back = pattern(R"(back\(\))");
    // The pattern itself contains )" and would end a plain raw string there, hence the delimiter
    // re.
    static const QRegularExpression openURL = pattern(R"re(open_url\("(.+)"\))re");

    if (const auto m = searchWithRecency.match(text); m.hasMatch())
        return Value(Search{m.captured(1), m.captured(2)});
    if (const auto m = search.match(text); m.hasMatch())
        return Value(Search{m.captured(1), std::nullopt});
    if (quote.match(text).hasMatch())
        return Value(Quote{});
    if (scroll.match(text).hasMatch())
        return Value(Scroll{});
    if (click.match(text).hasMatch())
        return Value(clickFrom(next));
    if (back.match(text).hasMatch())
        return Value(Back{});
    // A match whose URL does not parse, such as one with a space, is still OpenURL, only without a
    // url.
    if (const auto m = openURL.match(text); m.hasMatch())
        return Value(OpenURL{parseURL(m.captured(1))});
    return Value(Unknown{text});
}

QString BrowsingCommand::text() const {
    static const QString ellipsis = QStringLiteral("\u2026");
    struct Visitor {
        QString operator()(const Unknown &c) const {
            return QStringLiteral("```\n") + c.command + QStringLiteral("\n```");
        }
        QString operator()(const Search &c) const {
            // The two-argument arg() fills both places in one pass, so a prompt that contains "%2"
            // keeps it; chained calls would put the days there.
            if (c.recencyDays)
                return QStringLiteral("Searching: **%1** in last %2 days").arg(c.prompt, *c.recencyDays);
            return QStringLiteral("Searching: **%1**").arg(c.prompt);
        }
        QString operator()(const Click &c) const {
            // The cases narrow from top to bottom: an error hides title and URL, and an empty
            // title beside a URL falls through to the "a link" wording.
            const bool hasTitle = c.title && !c.title->isEmpty();
            if (c.didError)
                return QStringLiteral("Tap failed");
            if (hasTitle && c.url)
                return QStringLiteral("Tapping on [") + MarkdownEscaping::linkText(*c.title) +
                       QStringLiteral("](") + urlText(*c.url) + u')' + ellipsis;
            if (c.title && !c.url)
                return QStringLiteral("Tapping on \"") + MarkdownEscaping::linkText(*c.title) + u'"' +
                       ellipsis;
            if (c.url)
                return QStringLiteral("Tapping on [a link](") + urlText(*c.url) + u')' + ellipsis;
            return QStringLiteral("Tapping on a link") + ellipsis;
        }
        QString operator()(const OpenURL &c) const {
            if (c.url)
                return QStringLiteral("Tapped on [provided link](") + urlText(*c.url) + u')' + ellipsis;
            return QStringLiteral("Tapped on provided link") + ellipsis;
        }
        QString operator()(const Quote &) const { return QStringLiteral("Reading content") + ellipsis; }
        QString operator()(const Scroll &) const { return QStringLiteral("Scrolling down") + ellipsis; }
        QString operator()(const Back &) const {
            return QStringLiteral("Going back to last page") + ellipsis;
        }
    };
    // std::visit needs an overload for each alternative, so a new command type does not compile
    // until it has its status line here.
    return std::visit(Visitor{}, value_);
}

} // namespace Tarvik
