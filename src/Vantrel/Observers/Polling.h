#pragma once
// The repeating part of an observer that polls: a step on the clock every interval, the first one
// interval after the start, each next one an interval after the previous has ended (a slow step
// delays the next instead of overlapping it), until stop is requested or the owner is gone. Main
// thread.
#include "Platform/Async/Clock.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace Vantrel::detail {

QCoro::Task<void> repeatEvery(QPointer<QObject> owner, std::shared_ptr<Platform::Clock> clock,
                              std::chrono::milliseconds interval, std::stop_token stop,
                              std::function<QCoro::Task<void>()> step);

} // namespace Vantrel::detail
