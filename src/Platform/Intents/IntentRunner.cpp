/*
 * Performs an intent on behalf of a host, putting questions to the user until the intent has what
 * it needs. Parameters known to be missing are asked for once up front; after that each
 * NeedsValueError leads to one question and a fresh perform(). The host is given the result or an
 * error text, while the caller gets the result or nothing.
 */
#include "Platform/Intents/IntentRunner.h"

namespace Platform::Intents {

namespace {

std::optional<IntentParameter> find(const AppIntent &intent, const QString &name) {
    for (const IntentParameter &parameter : intent.parameters()) {
        if (parameter.name == name)
            return parameter;
    }
    return std::nullopt;
}

// Asks host for the parameter's value with its request dialog and hands the answer to the intent;
// false when the user dismissed the question.
QCoro::Task<bool> askFor(std::shared_ptr<AppIntent> intent, std::shared_ptr<IntentHost> host, QString name) {
    const std::optional<IntentParameter> parameter = find(*intent, name);
    // std::logic_error is not a Platform Error, so it passes run()'s handlers and reaches the
    // caller instead of the host: it marks a mistake in the intent.
    if (!parameter)
        throw std::logic_error("an intent asked for a parameter it does not declare");
    const std::optional<QString> answer = co_await host->askValue(*parameter, parameter->requestDialog);
    if (!answer)
        co_return false;
    intent->setParameter(name, *answer);
    co_return true;
}

} // namespace

QCoro::Task<std::optional<IntentResult>>
IntentRunner::run(std::shared_ptr<AppIntent> intent, std::shared_ptr<IntentHost> host, std::stop_token stop) {
    try {
        for (const QString &name : intent->missingParameters()) {
            if (!co_await askFor(intent, host, name))
                throw DismissedError();
        }
        for (;;) {
            // Carries the name out of the handler, because C++ forbids co_await inside a catch
            // block.
            std::optional<QString> needed;
            try {
                const IntentResult result = co_await intent->perform(host, stop);
                host->present(result);
                co_return result;
            } catch (const NeedsValueError &error) {
                needed = error.parameter();
            }
            if (!co_await askFor(intent, host, *needed))
                throw DismissedError();
            if (stop.stop_requested())
                throw CancelledError();
        }
    } catch (const CancelledError &) {
        // A cancelled run ends quietly, without a failure shown by the host.
        co_return std::nullopt;
    } catch (const Error &error) {
        const QString text = error.errorDescription();
        host->fail(text.isEmpty() ? QString::fromUtf8(error.what()) : text);
        co_return std::nullopt;
    }
}

} // namespace Platform::Intents
