/*
 * Answers the account requests of the emulated backend with JSON, built for the most part from the
 * knobs that Controls holds. addRoutes hands the router one lambda per endpoint, and each calls
 * back into this object, so it must stay alive and in place while the router can still call them.
 * Knobs are fetched anew for each request that uses them, so nothing is cached here between calls.
 * Deactivation is the one handler that changes shared state, and it reports that through
 * m_stateChanged. Refused requests get a detail answer with a 4xx status.
 */
#include "Emulator/AccountApi.h"

#include "Emulator/Catalog.h"
#include "Emulator/Multipart.h"
#include "Emulator/WireFormat.h"

namespace Emulator {
namespace {

// The account's creation time, fixed so "/me" answers the same in every run.
constexpr qint64 accountCreated = 1680000000;

} // namespace

// Controls, store and identity are held by reference and must outlive this object. stateChanged is
// called without a test for emptiness, so it has to hold a callable: an empty std::function throws
// when called.
AccountApi::AccountApi(Controls &controls, ConversationStore &store, IdentityService &identity, QUrl origin,
                       std::function<void()> stateChanged)
    : m_controls(controls)
    , m_store(store)
    , m_identity(identity)
    , m_origin(std::move(origin))
    , m_stateChanged(std::move(stateChanged)) {}

void AccountApi::addRoutes(Router &router, const QString &base) {
    // Gives each route below the same token access and backend service. The paths are joined as
    // plain text, so a base of "/api" yields "/api/me", while one ending in a slash would double
    // it.
    const auto add = [&](const QString &name, const QByteArray &method, const QString &path,
                         RouteHandler handler) {
        router.add(name, method, base + path, Access::Token, Service::Backend, std::move(handler));
    };
    add(QStringLiteral("models"), "GET", QStringLiteral("/models"),
        [this](const HttpRequest &, const RouteMatch &) { return models(); });
    add(QStringLiteral("accountCheck"), "GET", QStringLiteral("/accounts/check/v4-2023-04-27"),
        [this](const HttpRequest &, const RouteMatch &) { return accountCheck(); });
    add(QStringLiteral("dataExport"), "POST", QStringLiteral("/accounts/data_export"),
        [this](const HttpRequest &r, const RouteMatch &) { return dataExport(r); });
    add(QStringLiteral("deactivate"), "POST", QStringLiteral("/accounts/deactivate"),
        [this](const HttpRequest &r, const RouteMatch &) { return deactivate(r); });
    add(QStringLiteral("me"), "GET", QStringLiteral("/me"),
        [this](const HttpRequest &, const RouteMatch &) { return me(); });
    add(QStringLiteral("transcribe"), "POST", QStringLiteral("/transcribe"),
        [this](const HttpRequest &r, const RouteMatch &) { return transcribe(r); });
}

ResponsePlan AccountApi::models() const {
    return ResponsePlan::json(200, QJsonObject{{QStringLiteral("models"), Catalog::models()},
                                               {QStringLiteral("categories"), Catalog::categories()}});
}

// One copy of the knobs serves the whole answer, so the account id and the feature list come from
// the same state.
ResponsePlan AccountApi::accountCheck() const {
    const Knobs knobs = m_controls.knobs();
    // section drops what precedes the first dash and keeps the rest, later dashes included:
    // "user-ab-1" becomes "acct-ab-1". An id without a dash leaves just "acct-".
    const QJsonObject account{
        {QStringLiteral("account_id"), QStringLiteral("acct-") + knobs.profile.userId.section(u'-', 1)},
        {QStringLiteral("account_user_role"), QStringLiteral("account-owner")},
        {QStringLiteral("is_deactivated"), false},
    };
    const QJsonObject entry{
        {QStringLiteral("account"), account},
        {QStringLiteral("features"), QJsonArray::fromStringList(knobs.features)},
        {QStringLiteral("entitlement"),
         QJsonObject{{QStringLiteral("has_active_subscription"), false},
                     {QStringLiteral("subscription_plan"), QStringLiteral("free")}}},
    };
    return ResponsePlan::json(
        200, QJsonObject{{QStringLiteral("accounts"), QJsonObject{{QStringLiteral("default"), entry}}}});
}

// The body is checked as a whole, but none of its fields affects the answer.
ResponsePlan AccountApi::dataExport(const HttpRequest &request) const {
    if (!WireFormat::object(request.body))
        return ResponsePlan::detail(422, QStringLiteral("Body must be a JSON object"));
    // The export itself goes out by e-mail; the answer only says it was queued.
    return ResponsePlan::json(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("queued")}});
}

ResponsePlan AccountApi::deactivate(const HttpRequest &request) {
    if (!WireFormat::object(request.body))
        return ResponsePlan::detail(422, QStringLiteral("Body must be a JSON object"));
    // The body check comes first, so a 422 leaves conversations and identity as they were. The
    // callback runs last, when both have been dealt with, so whatever it reads is the state after
    // deactivation.
    m_store.clear();
    m_identity.deactivate();
    m_stateChanged();
    return ResponsePlan::json(200, QJsonObject{{QStringLiteral("success"), true}});
}

ResponsePlan AccountApi::me() const {
    // The same copy supplies the id in the body and in the cookie, so the two agree. Fields
    // without a value, an empty picture among them, are sent as null and not left out.
    const Profile profile = m_controls.knobs().profile;
    ResponsePlan plan = ResponsePlan::json(
        200, QJsonObject{
                 {QStringLiteral("object"), QStringLiteral("user")},
                 {QStringLiteral("id"), profile.userId},
                 {QStringLiteral("email"), profile.email},
                 {QStringLiteral("name"), profile.name},
                 {QStringLiteral("picture"),
                  profile.picture.isEmpty() ? QJsonValue() : QJsonValue(profile.pictureOn(m_origin))},
                 {QStringLiteral("created"), accountCreated},
                 {QStringLiteral("phone_number"), QJsonValue()},
                 {QStringLiteral("mfa_flag_enabled"), false},
                 {QStringLiteral("groups"), QJsonArray()},
                 {QStringLiteral("orgs"), QJsonObject{{QStringLiteral("object"), QStringLiteral("list")},
                                                      {QStringLiteral("data"), QJsonArray()}}},
             });
    // The session cookie the client deletes at sign-out, and one it must leave alone.
    const QByteArray stamp = QByteArray::number(m_controls.now());
    // Appended and not merged, since each cookie needs a Set-Cookie header of its own. For the id
    // "user-a" and a clock at 1700000000 the value is "user-a:1700000000-emulator", kept for seven
    // days.
    plan.headers.append({"Set-Cookie", "_puid=" + profile.userId.toUtf8() + ':' + stamp +
                                           "-emulator; Path=/; Max-Age=604800; HttpOnly; SameSite=Lax"});
    plan.headers.append(
        {"Set-Cookie", "__cf_bm=emulator-" + stamp + "; Path=/; Max-Age=1800; HttpOnly; SameSite=None"});
    return plan;
}

// Checks run from the outside in: content type (415), multipart structure, file field, file
// content (400 each). The audio is never interpreted; the text comes from the transcription knob.
ResponsePlan AccountApi::transcribe(const HttpRequest &request) const {
    const QByteArray boundary = Multipart::boundary(request.header("Content-Type"));
    if (boundary.isEmpty())
        return ResponsePlan::detail(415, QStringLiteral("Expected multipart/form-data with a boundary"));
    const auto parts = Multipart::parse(request.body, boundary);
    if (!parts)
        return ResponsePlan::detail(400, QStringLiteral("Malformed multipart body"));
    // The first match decides. A part named "file" but without a filename is an ordinary form
    // field and is passed over.
    const auto file = std::find_if(parts->begin(), parts->end(), [](const Multipart::Part &part) {
        return part.name == "file" && !part.filename.isEmpty();
    });
    if (file == parts->end())
        return ResponsePlan::detail(400, QStringLiteral("A file field is required"));
    // Looks at the chosen part alone, so an empty first file is refused even if a second one holds
    // data.
    if (file->data.isEmpty())
        return ResponsePlan::detail(400, QStringLiteral("The audio file is empty"));
    return ResponsePlan::json(200, QJsonObject{{QStringLiteral("text"), m_controls.knobs().transcription}});
}

} // namespace Emulator
