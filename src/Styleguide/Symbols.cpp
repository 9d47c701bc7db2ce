/*
 * Finds vector drawings by name and hands them to QML as plain maps. A name is first mapped to a
 * resource path by a fixed table, then shapeOfResource() reads that file, has parseVectorShape()
 * reduce it to a size and a list of path strings, and keeps the outcome in a cache. Circled
 * numbers skip the files altogether and come back as just the number. Names that lead to no
 * drawing end in a log line and an empty map.
 */
#include "Styleguide/Symbols.h"

#include "Logging/Log.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <array>
#include <utility>

namespace Styleguide {

namespace {
// Symbol name and the file of the set that draws it.
constexpr std::array<std::pair<const char *, const char *>, 63> symbolFiles{{
    {"app.dashed", "app-indicator"},
    {"arrow.clockwise", "arrow-clockwise"},
    {"arrow.down.right.and.arrow.up.left", "arrows-angle-contract"},
    {"arrow.triangle.2.circlepath", "arrow-repeat"},
    {"arrow.up.circle.fill", "arrow-up-circle-fill"},
    {"arrow.up.left.and.arrow.down.right", "arrows-angle-expand"},
    {"binoculars.fill", "binoculars-fill"},
    {"book.closed.fill", "book-fill"},
    {"bookmark", "bookmark"},
    {"bubble.left.and.bubble.right", "chat-left-text"},
    {"chart.bar.fill", "bar-chart-fill"},
    {"checkmark", "check-lg"},
    {"chevron.right", "chevron-right"},
    {"circle.fill", "circle-fill"},
    {"clock", "clock"},
    {"clock.arrow.2.circlepath", "clock-history"},
    {"clock.badge.xmark", "calendar-x"},
    {"doc.on.doc", "files"},
    {"ellipsis", "three-dots"},
    {"ellipsis.circle.fill", "three-dots"},
    {"envelope", "envelope"},
    {"envelope.badge", "envelope-exclamation"},
    {"envelope.fill", "envelope-fill"},
    {"exclamationmark.bubble.fill", "exclamation-square-fill"},
    {"exclamationmark.circle.fill", "exclamation-circle-fill"},
    {"flag", "flag"},
    {"forward", "fast-forward"},
    {"forward.circle.fill", "fast-forward-circle-fill"},
    {"gearshape", "gear"},
    {"gearshape.fill", "gear-fill"},
    {"globe", "globe"},
    {"hand.thumbsdown", "hand-thumbs-down"},
    {"hand.thumbsup", "hand-thumbs-up"},
    {"hare.fill", "lightning-charge-fill"},
    {"heart.text.square", "postcard-heart"},
    {"info.circle.fill", "info-circle-fill"},
    {"lightbulb.fill", "lightbulb-fill"},
    {"lock", "lock"},
    {"lock.fill", "lock-fill"},
    {"mic", "mic"},
    {"moon.fill", "moon-fill"},
    {"newspaper", "newspaper"},
    {"pencil", "pencil"},
    {"pencil.and.outline", "pencil-square"},
    {"questionmark.circle.fill", "question-circle-fill"},
    {"questionmark.square.fill", "question-square-fill"},
    {"rectangle.portrait.and.arrow.right", "box-arrow-right"},
    {"sailboat", "compass"},
    {"selection.pin.in.out", "cursor-text"},
    {"sparkle", "stars"},
    {"square.and.arrow.up", "box-arrow-up"},
    {"stop", "stop"},
    {"stop.circle", "stop-circle"},
    {"stop.circle.fill", "stop-circle-fill"},
    {"sun.min.fill", "sun-fill"},
    {"sunset", "sunset"},
    {"trash", "trash"},
    {"trash.fill", "trash-fill"},
    {"water.waves", "water"},
    {"waveform", "soundwave"},
    {"wifi.slash", "wifi-off"},
    {"xmark", "x-lg"},
    {"xmark.circle.fill", "x-circle-fill"},
}};

constexpr int largestCircledNumber = 50;

// A circle as path data, so that views need to draw paths only. It takes two half arcs because an
// SVG arc that ends where it starts draws nothing. For cx, cy and r of 8 the result is "M0 8a8 8 0
// 1 0 16 0a8 8 0 1 0 -16 0z": from the left edge to the right one and back.
QString circlePath(double cx, double cy, double r) {
    return QStringLiteral("M%1 %2a%3 %3 0 1 0 %4 0a%3 %3 0 1 0 %5 0z")
        .arg(cx - r)
        .arg(cy)
        .arg(r)
        .arg(2 * r)
        .arg(-2 * r);
}

std::optional<VectorShape> shapeOfResource(const QString &resource) {
    // Parsed once per resource; the screens draw the same few symbols again and again. Main thread,
    // like the views that ask.
    static QHash<QString, std::optional<VectorShape>> cache;
    // Entries are found by resource, so "ellipsis" and "ellipsis.circle.fill", which share a file,
    // share one entry.
    if (const auto found = cache.constFind(resource); found != cache.constEnd())
        return *found;
    QFile file(resource);
    std::optional<VectorShape> shape;
    if (file.open(QIODevice::ReadOnly))
        shape = parseVectorShape(file.readAll());
    if (!shape)
        Logging::Log::main().error(QStringLiteral("Failed to read a vector file"), {},
                                   {{QStringLiteral("file"), resource}});
    // A failure is kept too, so a missing or unreadable file is opened and logged once, not on
    // each request.
    cache.insert(resource, shape);
    return shape;
}

QVariantMap toVariant(const VectorShape &shape) {
    QVariantList paths;
    for (const VectorPath &path : shape.paths)
        paths.append(QVariantMap{{QStringLiteral("d"), path.d}, {QStringLiteral("evenOdd"), path.evenOdd}});
    return {{QStringLiteral("width"), shape.width},
            {QStringLiteral("height"), shape.height},
            {QStringLiteral("paths"), paths}};
}
} // namespace

std::optional<VectorShape> parseVectorShape(const QByteArray &svg) {
    QXmlStreamReader xml(svg);
    VectorShape shape;
    // Start elements are taken in document order whatever their depth, so shapes inside groups
    // count as well.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            // For "0 0 16 16" the size becomes 16 by 16; the origin in the first two numbers is
            // not kept. Without four parts separated by spaces the size stays 0 and the final
            // check rejects the document.
            const QStringList box = attributes.value(QLatin1String("viewBox"))
                                        .toString()
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (box.size() == 4) {
                shape.width = box[2].toDouble();
                shape.height = box[3].toDouble();
            }
        } else if (xml.name() == QLatin1String("path")) {
            shape.paths.append({attributes.value(QLatin1String("d")).toString(),
                                attributes.value(QLatin1String("fill-rule")) == QLatin1String("evenodd")});
        } else if (xml.name() == QLatin1String("circle")) {
            // A missing attribute converts to 0, which is also SVG's default for cx and cy.
            shape.paths.append({circlePath(attributes.value(QLatin1String("cx")).toDouble(),
                                           attributes.value(QLatin1String("cy")).toDouble(),
                                           attributes.value(QLatin1String("r")).toDouble()),
                                false});
        }
    }
    // Malformed XML also ends the loop, perhaps after some paths were collected, so the error has
    // to be checked here before the shape is used.
    if (xml.hasError() || shape.paths.isEmpty() || shape.width <= 0 || shape.height <= 0)
        return std::nullopt;
    return shape;
}

std::optional<QString> symbolResource(QStringView name) {
    for (const auto &[symbol, file] : symbolFiles)
        if (name == QLatin1String(symbol))
            return QStringLiteral(":/qt-project.org/imports/Styleguide/Symbols/%1.svg")
                .arg(QLatin1String(file));
    return std::nullopt;
}

// Here the name is itself the file's name; the list keeps other names from being turned into
// resource paths.
std::optional<QString> imageResource(QStringView name) {
    static const std::array<const char *, 2> images{"QRM35Icon", "QRM4Icon"};
    for (const char *image : images)
        if (name == QLatin1String(image))
            return QStringLiteral(":/qt-project.org/imports/Styleguide/Images/%1.svg")
                .arg(QLatin1String(image));
    return std::nullopt;
}

std::optional<int> circledNumber(QStringView name) {
    // The pattern allows one or two digits, so "100.circle.fill" fails to match, while
    // "51.circle.fill" matches and is turned down by the limit. A leading zero is accepted:
    // "07.circle.fill" gives 7.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.circle\\.fill$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const int number = match.captured(1).toInt();
    return number <= largestCircledNumber ? std::optional(number) : std::nullopt;
}

// Names come in table order. Circled numbers are not among them, as they have no entry in the
// table.
QStringList knownSymbolNames() {
    QStringList names;
    for (const auto &[symbol, file] : symbolFiles)
        names << QLatin1String(symbol);
    return names;
}

QVariantMap Symbols::symbol(const QString &name) const {
    // Tests whether there is a number, not its value, so "0.circle.fill" gives {number: 0}.
    if (const auto number = circledNumber(name))
        return {{QStringLiteral("number"), *number}};
    // A mapped name whose file cannot be read falls through to the warning below as well.
    if (const auto resource = symbolResource(name))
        if (const auto shape = shapeOfResource(*resource))
            return toVariant(*shape);
    Logging::Log::main().warn(QStringLiteral("Unknown symbol"), {}, {{QStringLiteral("name"), name}});
    return {};
}

QVariantMap Symbols::image(const QString &name) const {
    if (const auto resource = imageResource(name))
        if (const auto shape = shapeOfResource(*resource))
            return toVariant(*shape);
    Logging::Log::main().warn(QStringLiteral("Unknown image"), {}, {{QStringLiteral("name"), name}});
    return {};
}

QVariantMap Symbols::logo() const {
    const auto shape = shapeOfResource(QStringLiteral(":/qt-project.org/imports/Styleguide/Logo.svg"));
    // No warning here: shapeOfResource() has logged a failure the first time it was asked.
    return shape ? toVariant(*shape) : QVariantMap{};
}

} // namespace Styleguide
