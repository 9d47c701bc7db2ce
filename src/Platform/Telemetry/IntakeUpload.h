#pragma once
// One upload to a telemetry or crash-report intake: a JSON body POSTed through the platform's request
// helper with no redirect followed, a capped answer and a deadline. The answer says what the sender
// does with what it sent: forget it (accepted), drop it (refused: it would be refused again and
// would block everything after it), or keep it for a later attempt (unavailable). Main thread.
#include <QByteArray>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <stop_token>

class QNetworkAccessManager;

namespace Platform {

struct IntakeAnswer {
    enum class Result {
        accepted,   // 2xx
        refused,    // a 4xx other than 408 and 429: this content will never be taken
        unavailable // no answer, a redirect, 5xx, 408 or 429 (which ask to come back later)
    };
    Result result;
    int status = 0; // 0 without an HTTP answer
};

// Never throws but CancelledError once stop is requested.
QCoro::Task<IntakeAnswer> uploadToIntake(std::shared_ptr<QNetworkAccessManager> network, QUrl endpoint,
                                         QByteArray json, qint64 maxAnswerBytes, std::stop_token stop);

} // namespace Platform
