#pragma once
// StyledText: our own value type for styled text (runs of text with their attributes). Reply text
// never goes through Qt rich text or HTML; the views turn this value into a QTextDocument.
//
// A streamed reply keeps appending to one long text, so the text is stored in shared chunks that are
// never changed once sealed, plus one open chunk at the end where appends go: once sealed, a copy
// that is appended to copies the short list of chunks, never the text before. A chunk holds its
// characters in one string and its runs as lengths over it. runs() gives the canonical form (no
// empty runs, no two neighbours with equal attributes), on which equality is defined. Attributes are
// shared between runs, which keeps copies cheap.
#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TVKMarkdown {

// The platform's text styles, which give the preferred font sizes.
enum class TextStyle {
    Body,
    Callout,
    Subheadline,
    Footnote,
    Caption1,
    Caption2,
    Headline,
    Title1,
    Title2,
    Title3
};

// A font as a value that any thread may hold; QFont is made from it only where text is measured.
// Sizes are pixels, as QML's labels set them, so reply text and labels of one style match.
struct FontSpec {
    QString family; // empty: the application's font family (the design system's system family)
    qreal pixelSize = 17;
    int weight = QFont::Normal;
    bool italic = false;
    bool monospaced = false;       // a fixed-pitch family
    bool monospacedDigits = false; // digits of equal width

    // The app's one type scale: the style's font at the default text size times textScale, the
    // user's text scale (the design system's Typography holds it for QML and reply text alike).
    static FontSpec preferred(TextStyle style, qreal textScale = 1.0);
    static FontSpec monospacedSystem(qreal pixelSize);
    static FontSpec monospacedDigitSystem(qreal pixelSize);

    // The pixel size rounded as QML rounds a fractional font.pixelSize.
    QFont toFont() const;
    bool operator==(const FontSpec &) const = default;
};

enum class TabAlignment { Left, Right };

struct TabStop {
    qreal location = 0;
    TabAlignment alignment = TabAlignment::Left;
    bool operator==(const TabStop &) const = default;
};

enum class TextAlignment { Natural, Left, Right };
enum class WritingDirection { Natural, LeftToRight, RightToLeft };

struct ParagraphStyle {
    qreal lineHeightMultiple = 1.0;
    TextAlignment alignment = TextAlignment::Natural;
    WritingDirection baseWritingDirection = WritingDirection::Natural;
    QList<TabStop> tabStops;
    qreal headIndent = 0;
    bool operator==(const ParagraphStyle &) const = default;
};

enum class UnderlineStyle { Single, Thick, Double };

// An image shown inline, in place of each character of the run that carries it (such a run is
// normally one U+FFFC, the object replacement character). A custom link parser makes one, for example
// a circled citation number that stands for its link's text; the compiler keeps it as it keeps the
// parser's other attributes.
//
// How the views show it (a text item's TextEdit, Qt 6.4):
// - Size: as tall as the cap height of the run's font and a third more (17 px in a 17 px font),
//   centred on the middle of the lower-case letters; the width follows the image's aspect.
// - Source: "image://<provider>/<id>" asks the image provider registered under <provider> on the QML
//   engine of the TextEdit (the app's engine) for <id>, with no requested size: answer at least the
//   drawn height times the screen's pixel ratio, the image is scaled down.
// - The provider must answer synchronously (a QQuickImageProvider of type Image or Pixmap without
//   ForceAsynchronousImageLoading). Qt 6.4's TextEdit lays an asynchronously answered image out but
//   never draws it.
// - Only image: sources are drawn. Any other scheme (file:, qrc:, http:, data:) is left undrawn, so
//   nothing a reply names reaches the disk or the network this way.
// - The label is what accessibility reads in place of the image. A link on the same run makes the
//   image a link like linked text: a tap goes through the link policy.
struct InlineImage {
    QUrl source;
    QString accessibilityLabel;
    bool operator==(const InlineImage &) const = default;
};

struct TextAttributes {
    std::optional<FontSpec> font;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<QColor> foregroundColor;
    std::optional<QColor> backgroundColor;
    std::optional<qreal> kern;
    std::optional<UnderlineStyle> underline;
    bool strikethrough = false;
    std::optional<QUrl> link;
    // Depth of the list marker or quote tab that carries it; travels with the text to its readers.
    std::optional<int> listDepth;
    // On the tab that starts a quoted paragraph: the quote's depth, for the views' side bars.
    std::optional<int> quoteDepth;
    std::optional<InlineImage> inlineImage;

    bool operator==(const TextAttributes &) const = default;
};

using SharedAttributes = std::shared_ptr<const TextAttributes>;

struct TextRun {
    QString text;
    SharedAttributes attributes;
};

class StyledText {
public:
    StyledText() = default;
    StyledText(QStringView text, const TextAttributes &attributes);
    StyledText(QStringView text, SharedAttributes attributes);

    // The canonical runs: neighbours with equal attributes joined.
    QList<TextRun> runs() const;
    bool isEmpty() const { return chunks_.isEmpty() && open_.text.isEmpty(); }
    qsizetype length() const;
    QString plainText() const;
    // The characters as accessibility reads them: each inline image's characters as its label.
    QString readableText() const;

    void append(const StyledText &other);
    void append(QStringView text, const SharedAttributes &attributes);
    void append(QLatin1String text, const SharedAttributes &attributes);
    void prepend(QStringView text, const SharedAttributes &attributes);

    // The characters and stored runs of a text.
    struct Size {
        qsizetype characters = 0;
        qsizetype runs = 0;
    };
    // What appending this text to another copies, when that is all of it: nothing for a text that
    // holds shared chunks, which an append shares instead.
    std::optional<Size> flatSize() const {
        return chunks_.isEmpty() ? std::optional(Size{open_.text.size(), open_.spans.size()}) : std::nullopt;
    }
    // Room at the open end for `more`: a text put together from parts of known size grows once.
    void reserve(Size more) {
        open_.text.reserve(open_.text.size() + more.characters);
        open_.spans.reserve(open_.spans.size() + more.runs);
    }

    // Moves the open chunk among the shared ones: for a text that is kept and copied to be appended to.
    void seal() { sealOpenChunk(); }
    // The characters from..from+length with their runs, sharing every whole chunk within them.
    StyledText mid(qsizetype from, qsizetype length) const;

    // Replaces the attributes of every run by fn(old attributes); runs that shared their attributes
    // share the new ones.
    void transformAttributes(const std::function<void(TextAttributes &)> &fn);

    // Removes "\n" characters one at a time from the start (leading) or the end of the text.
    void trimNewlines(bool leading);
    bool startsWithNewline() const {
        const QString &first = chunks_.isEmpty() ? open_.text : edgeText(*chunks_.first(), true);
        return first.startsWith(QLatin1Char('\n'));
    }

    // Visits the stored runs in order as (text, attributes); neighbours may share attributes.
    template <typename F>
    void forEachRun(F &&fn) const {
        for (const auto &chunk : chunks_)
            chunk->forEach(fn);
        open_.forEach(fn);
    }

    friend bool operator==(const StyledText &a, const StyledText &b);

private:
    struct Span {
        qsizetype length = 0;
        SharedAttributes attributes;
    };
    // A stretch of the text, never changed once made. A leaf holds its characters in one string and
    // its runs as lengths over it; a joined chunk is two chunks one after the other, shared, so
    // joining copies no text.
    struct Chunk {
        QString text;
        QList<Span> spans;
        std::shared_ptr<const Chunk> head, tail; // a joined chunk's parts
        qsizetype length = 0;                    // characters, all parts together
        qsizetype weight = 0;                    // runs and characters / 64, all parts together

        static std::shared_ptr<const Chunk> leaf(QString text, QList<Span> spans);
        static std::shared_ptr<const Chunk> joined(std::shared_ptr<const Chunk> head,
                                                   std::shared_ptr<const Chunk> tail);
        bool isLeaf() const { return !head; }

        template <typename F>
        void forEach(F &&fn) const {
            // Joined chunks nest as deep as the joins went: walked with a stack of their own.
            std::vector<const Chunk *> pending{this};
            while (!pending.empty()) {
                const Chunk *chunk = pending.back();
                pending.pop_back();
                if (!chunk->isLeaf()) {
                    pending.push_back(chunk->tail.get());
                    pending.push_back(chunk->head.get());
                    continue;
                }
                qsizetype at = 0;
                for (const auto &span : chunk->spans) {
                    fn(QStringView(chunk->text).mid(at, span.length), span.attributes);
                    at += span.length;
                }
            }
        }
    };
    using SharedChunk = std::shared_ptr<const Chunk>;
    // The open end of the text, where appends go: a leaf still growing.
    struct OpenChunk {
        QString text;
        QList<Span> spans;

        template <typename F>
        void forEach(F &&fn) const {
            qsizetype at = 0;
            for (const auto &span : spans) {
                fn(QStringView(text).mid(at, span.length), span.attributes);
                at += span.length;
            }
        }
    };

    void openSpan(qsizetype length, const SharedAttributes &attributes);
    void sealOpenChunk();
    void appendChunk(SharedChunk chunk);
    QList<Span> canonicalSpans() const;
    // The chunk with `count` characters taken off its start (leading) or end; nothing when none remain.
    static SharedChunk withoutEdge(const SharedChunk &chunk, bool leading, qsizetype count);
    // The text of the first (leading) or last leaf of a chunk.
    static const QString &edgeText(const Chunk &chunk, bool leading);
    // Appends the characters from..to of chunk.
    void appendSlice(const SharedChunk &chunk, qsizetype from, qsizetype to);
    template <typename Leaf>
    void appendLeafSlice(const Leaf &leaf, qsizetype from, qsizetype to);

    QList<SharedChunk> chunks_; // shared, never changed; none empty
    OpenChunk open_;
};

bool operator==(const StyledText &a, const StyledText &b);

} // namespace TVKMarkdown

Q_DECLARE_METATYPE(TVKMarkdown::TextStyle)
Q_DECLARE_METATYPE(TVKMarkdown::StyledText)
