#pragma once
// Everything a test or a scenario file can turn to make the emulator misbehave or answer differently.
// Plain values: the server copies them under a lock for every request, so a change applies from the next
// request on.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Emulator {

// A fault for one route (or "*" for every route). Forced answers skip the route's own handling, so a
// forced failure changes no stored state; transport faults (delay, drop, hold) wrap the real answer.
struct Fault {
    std::optional<int> status = {};      // forced status; the body below (or none) goes with it
    std::optional<QByteArray> body = {}; // forced body, sent as given (empty, not JSON, ...)
    QByteArray contentType = {};         // of the forced body; guessed from the body when empty
    bool geoBlocked = false;         // 403 with the edge network's unsupported-country body (backend only)
    int delayMs = 0;                 // before the status line
    bool dropBeforeResponse = false; // close the connection without answering; the request is not handled
    std::optional<qint64> dropAfterBytes = {}; // close after this many body bytes
    std::optional<int> dropAfterEvents = {};   // close after this many reply events of an event stream
    bool holdOpen = false;                     // send what there is, then never end the body
    bool endlessBody = false;                  // send the body over and over, never ending it
    // A redirect of this status (301-308) to the same URL on the same origin, before anything else;
    // the request that follows it is answered as if it had come first. The route's work is skipped.
    std::optional<int> redirect = {};
    int times = -1; // applies to this many requests, then disappears; -1: until cleared
};

// How the assistant's reply is written onto the event stream.
struct StreamKnobs {
    int paceMs = 0;          // pause before each reply event
    int chunkChars = 24;     // characters added to the reply per event
    bool crlf = false;       // end lines with CR LF instead of LF
    int splitBytes = 0;      // cut every piece of the stream into transfer chunks of this many bytes
    int splitDelayMs = 5;    // pause between those chunks, so they reach the client in separate reads
    int pingEvery = 0;       // a keep-alive "ping" event before every n-th reply event (0: none)
    bool comments = false;   // comment lines before the events
    bool idAndRetry = false; // "retry" once and an "id" line with every event
    bool done = true;        // a final "data: [DONE]" line
    std::optional<int> invalidJsonAfter; // a data line of broken JSON after this many reply events
    std::optional<int> errorAfter;       // an error event (no message) after this many events, then the end
    QString errorText = QStringLiteral("Something went wrong while generating the response.");
};

// The signed-in user as the identity service and "/me" describe them.
struct Profile {
    QString userId = QStringLiteral("user-LocalEmulatorUser0001");
    QString subject = QStringLiteral("emulator|100000000000000000001");
    QString email = QStringLiteral("ada@example.com");
    QString name = QStringLiteral("Ada Lovelace");
    // A path is a file of this emulator's image host and goes out as an absolute URL on its origin, so
    // that showing the user's picture never reaches outside the machine; an absolute URL goes out as
    // it is; empty: no picture.
    QString picture = QStringLiteral("/images/avatar.png");

    QString pictureOn(const QUrl &origin) const {
        return picture.isEmpty() ? picture : origin.resolved(QUrl(picture)).toString();
    }
};

struct IdentityKnobs {
    int tokenLifetime = 3600; // seconds, sent as expires_in
    bool rotateRefreshTokens = true;
    bool includeUserIdClaim = true; // off: the token names no user yet (onboarding)
    bool emailVerified = true;      // in the profile claim
    QString authorizeError;         // set: "/authorize" redirects with this OAuth error
    QString authorizeErrorDescription = QStringLiteral("The user denied access.");
};

// A file of the image host ("/images/<name>"): its bytes and type, or a redirect.
struct ImageFile {
    QByteArray bytes;
    QByteArray contentType;
    QUrl redirect;   // when set, a 302 there instead of the bytes
    int delayMs = 0; // before the answer
};

struct Knobs {
    QHash<QString, Fault> faults; // by route name, "*" for all
    StreamKnobs stream;
    IdentityKnobs identity;
    Profile profile;
    bool strictClientHeaders = true; // answer 400 when "TVK-Client-Type" or "TVK-Device-Id" is missing
    QJsonObject serverStatus{{QStringLiteral("status"), QStringLiteral("normal")}};
    QJsonObject appSupportStatus{{QStringLiteral("status"), QStringLiteral("supported")}};
    QStringList features{QStringLiteral("prompt_suggestions"), QStringLiteral("ios_enable_share_as_image")};
    QString transcription = QStringLiteral("What is the tallest lighthouse in the world?");
    QStringList replies; // scripted replies, used one per streamed reply before the generated ones
    QHash<QString, ImageFile> images; // the image host's files by name; then its built-in logos; others 404
    // Store entries after the fixed plug-ins, "Sample Plugin <n>" (1-based), each with a logo on the
    // image host, a vector one for odd n and a raster one for even n.
    int generatedPlugins = 0;
};

} // namespace Emulator

Q_DECLARE_METATYPE(Emulator::Fault)
