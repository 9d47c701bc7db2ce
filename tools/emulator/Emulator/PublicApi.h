#pragma once
// What answers without a token: the two public status documents at the host root, the telemetry
// intake, which keeps every record for tests to read, and an image host for reply images.
#include "Emulator/Controls.h"
#include "Emulator/Router.h"

namespace Emulator {

class PublicApi {
public:
    explicit PublicApi(Controls &controls);

    void addRoutes(Router &router);

private:
    ResponsePlan statusDocument(const HttpRequest &request, QJsonObject document,
                                const QStringList &states) const;
    ResponsePlan intake(const HttpRequest &request, const QString &kind);

    Controls &m_controls;
};

} // namespace Emulator
