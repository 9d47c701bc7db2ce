/*
 * Turns a JSON scenario into knobs, all or nothing. load() parses the file and hands the object to
 * apply(), which works on a copy of the knobs and writes it back only if no problem came up. A
 * Reader is made for each JSON object, and they all share one error string, so the first problem
 * found anywhere is the one reported. The read functions name the keys they accept, and finish()
 * must come after them, since it reports whatever key was not asked for.
 */
#include "Emulator/Scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace Emulator {
namespace {

// Reads the keys of one JSON object into typed fields, remembering the first error and which keys it
// has seen so unknown ones can be reported.
class Reader {
public:
    // error is kept by reference and must outlive the reader. It may already hold a problem from
    // another reader, which is then kept.
    Reader(const QJsonObject &object, QString path, QString &error)
        : m_object(object)
        , m_path(std::move(path))
        , m_error(error) {}

    template <typename Target>
    void number(const QString &key, Target &target) {
        // A missing key is undefined and leaves the target as it was, while an explicit null is a
        // wrong type and fails. The other typed reads follow the same rule.
        if (const QJsonValue value = take(key); !value.isUndefined()) {
            // toInteger() gives 0 for a number that is not whole or does not fit 64 bits, so 1.5
            // is compared with 0 and refused, while 2.0 passes as 2.
            if (value.isDouble() && value.toDouble() == double(value.toInteger()))
                target = Target(value.toInteger());
            else
                fail(key, QStringLiteral("a whole number"));
        }
    }
    template <typename Target>
    void optionalNumber(const QString &key, std::optional<Target> &target) {
        // A missing key must return early, or the optional would be set to 0 and no longer tell
        // "not given" from a given 0.
        if (!m_object.contains(key))
            return;
        Target value{};
        number(key, value);
        // Also runs after a wrong type, leaving 0 in the target; the recorded error is what keeps
        // apply() from using it.
        target = value;
    }
    void boolean(const QString &key, bool &target) {
        if (const QJsonValue value = take(key); !value.isUndefined()) {
            if (value.isBool())
                target = value.toBool();
            else
                fail(key, QStringLiteral("true or false"));
        }
    }
    void text(const QString &key, QString &target) {
        if (const QJsonValue value = take(key); !value.isUndefined()) {
            if (value.isString())
                target = value.toString();
            else
                fail(key, QStringLiteral("a text"));
        }
    }
    void texts(const QString &key, QStringList &target) {
        if (const QJsonValue value = take(key); !value.isUndefined()) {
            const QJsonArray array = value.toArray();
            // The elements are checked one by one because toStringList() would turn numbers into
            // texts instead of refusing them. An empty list passes and empties the target.
            if (!value.isArray() ||
                !std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isString(); }))
                fail(key, QStringLiteral("a list of texts"));
            else
                target = value.toVariant().toStringList();
        }
    }
    void object(const QString &key, QJsonObject &target) {
        if (const QJsonValue value = take(key); !value.isUndefined()) {
            // The target is replaced as a whole, not merged key by key.
            if (value.isObject())
                target = value.toObject();
            else
                fail(key, QStringLiteral("an object"));
        }
    }
    // A body given as text is sent as written; as JSON it is sent compact.
    void body(const QString &key, std::optional<QByteArray> &target) {
        if (const QJsonValue value = take(key); !value.isUndefined()) {
            // A JSON text loses its quotes here: "oops" is sent as the four bytes oops. Numbers,
            // booleans and null are refused.
            if (value.isString())
                target = value.toString().toUtf8();
            else if (value.isObject())
                target = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
            else if (value.isArray())
                target = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
            else
                fail(key, QStringLiteral("a text or JSON"));
        }
    }
    // Gives the full path for messages: key status under faults.me becomes faults.me.status, and
    // at the top level the key stands alone.
    QString child(const QString &key) const { return m_path.isEmpty() ? key : m_path + u'.' + key; }
    void finish() {
        for (const QString &key : m_object.keys()) {
            // An unknown key is reported only if nothing failed before, so a wrong type takes
            // precedence over a misspelled key.
            if (!m_seen.contains(key) && m_error.isEmpty())
                m_error = QStringLiteral("unknown key %1").arg(child(key));
        }
    }

private:
    QJsonValue take(const QString &key) {
        // Marked as seen even when the value turns out wrong or the key is missing, so finish()
        // complains only about keys nobody asked for.
        m_seen.insert(key);
        return m_object.value(key);
    }
    void fail(const QString &key, const QString &expected) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 must be %2").arg(child(key), expected);
    }

    QJsonObject m_object;
    QString m_path;
    QString &m_error;
    QSet<QString> m_seen;
};

// Expects a fresh Fault, as the content type is assigned even when its key is missing. A new fault
// field needs a read here before finish(), or scenarios that use it are refused as having an
// unknown key.
void readFault(const QJsonObject &object, const QString &path, Fault &fault, QString &error) {
    Reader reader(object, path, error);
    reader.optionalNumber(QStringLiteral("status"), fault.status);
    reader.body(QStringLiteral("body"), fault.body);
    // Read through a QString because text() fills only that type, then converted to the bytes a
    // header needs.
    QString contentType;
    reader.text(QStringLiteral("contentType"), contentType);
    fault.contentType = contentType.toUtf8();
    reader.boolean(QStringLiteral("geoBlocked"), fault.geoBlocked);
    reader.number(QStringLiteral("delayMs"), fault.delayMs);
    reader.boolean(QStringLiteral("dropBeforeResponse"), fault.dropBeforeResponse);
    reader.optionalNumber(QStringLiteral("dropAfterBytes"), fault.dropAfterBytes);
    reader.optionalNumber(QStringLiteral("dropAfterEvents"), fault.dropAfterEvents);
    reader.boolean(QStringLiteral("holdOpen"), fault.holdOpen);
    reader.boolean(QStringLiteral("endlessBody"), fault.endlessBody);
    reader.optionalNumber(QStringLiteral("redirect"), fault.redirect);
    reader.number(QStringLiteral("times"), fault.times);
    reader.finish();
}

// Writes over the stream knobs it is given, so keys left out keep their current values; an empty
// object changes nothing. readIdentity() and readProfile() work the same way.
void readStream(const QJsonObject &object, StreamKnobs &stream, QString &error) {
    Reader reader(object, QStringLiteral("stream"), error);
    reader.number(QStringLiteral("paceMs"), stream.paceMs);
    reader.number(QStringLiteral("chunkChars"), stream.chunkChars);
    reader.boolean(QStringLiteral("crlf"), stream.crlf);
    reader.number(QStringLiteral("splitBytes"), stream.splitBytes);
    reader.number(QStringLiteral("splitDelayMs"), stream.splitDelayMs);
    reader.number(QStringLiteral("pingEvery"), stream.pingEvery);
    reader.boolean(QStringLiteral("comments"), stream.comments);
    reader.boolean(QStringLiteral("idAndRetry"), stream.idAndRetry);
    reader.boolean(QStringLiteral("done"), stream.done);
    reader.optionalNumber(QStringLiteral("invalidJsonAfter"), stream.invalidJsonAfter);
    reader.optionalNumber(QStringLiteral("errorAfter"), stream.errorAfter);
    reader.text(QStringLiteral("errorText"), stream.errorText);
    reader.finish();
}

void readIdentity(const QJsonObject &object, IdentityKnobs &identity, QString &error) {
    Reader reader(object, QStringLiteral("identity"), error);
    reader.number(QStringLiteral("tokenLifetime"), identity.tokenLifetime);
    reader.boolean(QStringLiteral("rotateRefreshTokens"), identity.rotateRefreshTokens);
    reader.boolean(QStringLiteral("includeUserIdClaim"), identity.includeUserIdClaim);
    reader.boolean(QStringLiteral("emailVerified"), identity.emailVerified);
    reader.text(QStringLiteral("authorizeError"), identity.authorizeError);
    reader.text(QStringLiteral("authorizeErrorDescription"), identity.authorizeErrorDescription);
    reader.finish();
}

// The path given to the reader only shapes messages, as in "profile.email must be a text".
void readProfile(const QJsonObject &object, Profile &profile, QString &error) {
    Reader reader(object, QStringLiteral("profile"), error);
    reader.text(QStringLiteral("userId"), profile.userId);
    reader.text(QStringLiteral("subject"), profile.subject);
    reader.text(QStringLiteral("email"), profile.email);
    reader.text(QStringLiteral("name"), profile.name);
    reader.text(QStringLiteral("picture"), profile.picture);
    reader.finish();
}

} // namespace

QString Scenario::apply(const QJsonObject &scenario, Knobs &knobs) {
    // All reads go into this copy, so a problem in the last key still leaves the caller's knobs
    // untouched.
    Knobs result = knobs;
    QString error;
    Reader reader(scenario, {}, error);
    QJsonObject faults, stream, identity, profile;
    reader.object(QStringLiteral("faults"), faults);
    // Stops at the first bad fault, so its message names the route it belongs to.
    for (auto it = faults.begin(); it != faults.end() && error.isEmpty(); ++it) {
        if (!it->isObject()) {
            error = QStringLiteral("faults.%1 must be an object").arg(it.key());
            break;
        }
        Fault fault;
        readFault(it->toObject(), QStringLiteral("faults.") + it.key(), fault, error);
        // Replaces an existing fault of the same route completely, while faults of routes not
        // named here stay.
        result.faults.insert(it.key(), fault);
    }
    // If the key is missing, stream stays an empty object and readStream() changes nothing.
    reader.object(QStringLiteral("stream"), stream);
    readStream(stream, result.stream, error);
    reader.object(QStringLiteral("identity"), identity);
    readIdentity(identity, result.identity, error);
    reader.object(QStringLiteral("profile"), profile);
    readProfile(profile, result.profile, error);
    reader.boolean(QStringLiteral("strictClientHeaders"), result.strictClientHeaders);
    // Given status objects and lists take the place of the current ones: "replies": ["a"] drops
    // replies queued earlier.
    reader.object(QStringLiteral("serverStatus"), result.serverStatus);
    reader.object(QStringLiteral("appSupportStatus"), result.appSupportStatus);
    reader.texts(QStringLiteral("features"), result.features);
    reader.text(QStringLiteral("transcription"), result.transcription);
    reader.texts(QStringLiteral("replies"), result.replies);
    reader.number(QStringLiteral("generatedPlugins"), result.generatedPlugins);
    // Must stay after the last read of a top-level key, or that key would count as unknown.
    reader.finish();
    if (error.isEmpty())
        knobs = result;
    return error;
}

// A file that cannot be opened or does not hold a JSON object returns before apply(), so the knobs
// are not touched.
QString Scenario::load(const QString &path, Knobs &knobs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
    return apply(document.object(), knobs);
}

} // namespace Emulator
