#include "EventSource/EventParser.h"

#include "EventSource/Line.h"

namespace EventSource {

EventParser::EventParser(Logging::Log log, qsizetype maxLineBytes)
    : log_(std::move(log))
    , splitter_(maxLineBytes) {}

std::optional<DataLine> EventParser::nextData() {
    while (const auto text = splitter_.nextLine()) {
        const Line line = Line::parse(*text);
        switch (line.kind) {
        case Line::Kind::event:
            event_ = QString::fromUtf8(line.value);
            break;
        case Line::Kind::data:
            closedByDone_ = false;
            // The event name belongs to this data line only, whether or not its value decodes.
            if (event_ == u"ping") {
                event_.reset();
                log_.debug(QStringLiteral("Received a ping!"));
                break;
            }
            return DataLine{std::exchange(event_, std::nullopt), line.value};
        case Line::Kind::comment:
        case Line::Kind::id:
        case Line::Kind::retry:
        case Line::Kind::unknown:
        case Line::Kind::emptyLine:
            break;
        case Line::Kind::done:
            closedByDone_ = true;
            break;
        }
    }
    return std::nullopt;
}

} // namespace EventSource
