#pragma once
// The text of a long JSON string that often extends the one read before it, as a streamed reply does:
// the backend re-sends the whole message so far in every event, so each event's text usually starts
// with the whole of the last one. Only the bytes past that start are converted to UTF-16; whether the
// start is really the same is checked on every read (a byte comparison, far cheaper than converting),
// so a text that was edited, shortened or replaced reads exactly as a fresh conversion would. A reader
// that has made sure of that on the text's JSON bytes already (GrowingDocument) appends instead.
//
// The text handed out is shared with whoever keeps it, so appending to it would copy all of it (as
// much work as converting it again). The last few texts are kept instead: once every other holder has
// let go of one, it is brought up to date in place, converting only what the events since have added;
// while all are still held, the last text is copied as before. Readers downstream may still hold the
// last text and the one before it when the next event is read, hence three.
//
// One reader (the decoder of one stream) owns it: used on one thread at a time.
#include <QString>

#include <array>
#include <string>
#include <string_view>

namespace API {

class GrowingString {
public:
    // Shorter strings are converted whole and not kept: the saving is too small to pay for keeping.
    static constexpr std::size_t minBytes = 4096;

    // The text of the UTF-8 bytes of a whole JSON string's value (valid UTF-8, as the parser checked).
    QString read(std::string_view utf8);
    // The text of the last string read, kept (at least minBytes), followed by added: for a reader that
    // already knows the new string starts with all of the last one, so the check is not made again.
    // added must start at a character (the last string ended at one).
    QString append(std::string_view added);

private:
    struct Kept {
        QString text;
        std::size_t bytes = 0; // of utf8_ that text is the text of; 0: none
    };

    // Brings the longest kept text nobody else holds up to utf8_.
    QString grow();

    std::string utf8_; // the bytes of the last long string read
    // Texts of the last string read and of strings before it, each a start of it.
    std::array<Kept, 3> kept_;
};

} // namespace API
