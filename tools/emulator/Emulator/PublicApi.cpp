/*
 * Answers the routes open to callers without a token: two status documents, the image host and the
 * telemetry intake. Status and image handlers read the knobs when a request comes, so a changed
 * knob shows in later answers. Telemetry flows the other way, from the request body into the
 * controls, filed by kind. The class itself stores nothing but its reference to the controls,
 * which must outlive it.
 */
#include "Emulator/PublicApi.h"

#include "Emulator/LogoImages.h"

#include <QJsonDocument>

namespace Emulator {
namespace {

QStringList telemetryKinds() {
    return {QStringLiteral("logs"), QStringLiteral("rum"), QStringLiteral("crash"),
            QStringLiteral("analytics")};
}

// What a web host answers for a file it does not have, whatever the file's extension.
QByteArray notFoundPage() {
    return QByteArrayLiteral("<!DOCTYPE html><html><head><title>404 Not Found</title></head>"
                             "<body><h1>Not Found</h1></body></html>");
}

} // namespace

PublicApi::PublicApi(Controls &controls)
    : m_controls(controls) {}

void PublicApi::addRoutes(Router &router) {
    router.add(QStringLiteral("serverStatus"), "GET", QStringLiteral("/public-api/mobile/server_status/v1"),
               Access::Open, Service::Backend, [this](const HttpRequest &r, const RouteMatch &) {
                   // The list names the states an override may ask for; the knob's own status is
                   // not checked against it.
                   return statusDocument(r, m_controls.knobs().serverStatus,
                                         {QStringLiteral("partial_outage"), QStringLiteral("full_outage"),
                                          QStringLiteral("normal")});
               });
    router.add(QStringLiteral("appSupportStatus"), "GET",
               QStringLiteral("/public-api/mobile/app_support_status/v1"), Access::Open, Service::Backend,
               [this](const HttpRequest &r, const RouteMatch &) {
                   return statusDocument(r, m_controls.knobs().appSupportStatus,
                                         {QStringLiteral("hard_deprecation"),
                                          QStringLiteral("soft_deprecation"), QStringLiteral("supported")});
               });
    // A stand-in for the hosts that reply images and plug-in logos come from: files tests put into
    // the knobs, then the built-in logos.
    router.add(QStringLiteral("image"), "GET", QStringLiteral("/images/{name}"), Access::Open,
               Service::Intake, [this](const HttpRequest &, const RouteMatch &match) {
                   // This is a copy, so the iterator below stays valid until the handler returns,
                   // even if the knobs change meanwhile.
                   const auto images = m_controls.knobs().images;
                   const QString name = match.params.value(QStringLiteral("name"));
                   const auto given = images.constFind(name);
                   // A file from the knobs hides a built-in one of the same name.
                   const std::optional<ImageFile> file =
                       given != images.cend() ? std::optional(*given) : LogoImages::file(name);
                   if (!file)
                       return ResponsePlan::bytes(404, notFoundPage(), "text/html; charset=utf-8");
                   // A valid redirect wins over the bytes, which may then be empty.
                   if (file->redirect.isValid())
                       return ResponsePlan::redirect(file->redirect);
                   ResponsePlan plan = ResponsePlan::bytes(200, file->bytes, file->contentType);
                   // The wait is left to the plan rather than slept here; "slow.svg", for one,
                   // brings 1500 ms.
                   plan.delayMs = file->delayMs;
                   return plan;
               });
    for (const QString &kind : telemetryKinds()) {
        // Route names are what faults are set by: "rum" gives the route "intakeRum" at
        // "/intake/rum".
        const QString name = QStringLiteral("intake") + kind.left(1).toUpper() + kind.mid(1);
        // kind is captured by value, because the list it refers to is gone once the loop ends,
        // long before a request arrives.
        router.add(name, "POST", QStringLiteral("/intake/") + kind, Access::Open, Service::Intake,
                   [this, kind](const HttpRequest &r, const RouteMatch &) { return intake(r, kind); });
    }
}

// The document is taken by value, so an override changes this one answer and leaves the knob
// alone.
ResponsePlan PublicApi::statusDocument(const HttpRequest &request, QJsonObject document,
                                       const QStringList &states) const {
    // The service honours the testing override, keeping the rest of the document.
    const QUrlQuery query = request.queryItems();
    // An override that is present but empty still counts, and gets the 422 since no state is
    // empty.
    if (query.hasQueryItem(QStringLiteral("override_status_for_testing"))) {
        const QString state = query.queryItemValue(QStringLiteral("override_status_for_testing"));
        if (!states.contains(state))
            return ResponsePlan::detail(422, QStringLiteral("Unknown status override: ") + state);
        document.insert(QStringLiteral("status"), state);
    }
    return ResponsePlan::json(200, document);
}

ResponsePlan PublicApi::intake(const HttpRequest &request, const QString &kind) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // An empty body is a parse error, and a single record outside an array is refused too, so
    // nothing is recorded from either.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return ResponsePlan::detail(400, QStringLiteral("Expected a JSON array of records"));
    // The batch is handed over whole, in one call. An empty array passes the check above and is
    // answered with 202 as well.
    m_controls.addTelemetry(kind, document.array());
    return ResponsePlan::json(202, QJsonObject());
}

} // namespace Emulator
