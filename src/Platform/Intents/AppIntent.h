#pragma once
// The intent runtime's side of an app intent: an action the system runs on the user's behalf with
// named parameters, which asks the user through its host for what it lacks. An intent declares its
// parameters with their request dialogs; one that needs a value while performing throws
// NeedsValueError, and the runtime asks for the value and performs the intent again. Main thread.
#include "Platform/Async/Error.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>

namespace Platform::Intents {

// One parameter of an intent as the runtime shows it.
struct IntentParameter {
    enum class Kind { text, boolean };
    QString name;
    QString title;
    QString description;
    // What the user is asked when the runtime needs the value.
    QString requestDialog;
    Kind kind = Kind::text;
};

// What a finished intent hands back: its output value and what the user is told.
struct IntentResult {
    QString value;
    QString dialog;
    bool operator==(const IntentResult &) const = default;
};

// Whoever runs the intent for the user: asks questions, shows the result or the failure.
class IntentHost {
public:
    virtual ~IntentHost() = default;
    // The user's answer to dialog about parameter; nothing when the user dismissed the question. A
    // boolean parameter is answered "true" or "false".
    virtual QCoro::Task<std::optional<QString>> askValue(IntentParameter parameter, QString dialog) = 0;
    virtual void present(const IntentResult &result) = 0;
    virtual void fail(const QString &text) = 0;
};

// Thrown by perform(): the runtime asks for the parameter with its request dialog, then performs again.
class NeedsValueError : public Error {
public:
    explicit NeedsValueError(QString parameter)
        : Error("needs a value")
        , parameter_(std::move(parameter)) {}
    const QString &parameter() const { return parameter_; }

private:
    QString parameter_;
};

// The user dismissed a question.
class DismissedError : public Error {
public:
    DismissedError()
        : Error("dismissed") {}
    QString errorDescription() const override { return QStringLiteral("The question was dismissed."); }
};

class AppIntent {
public:
    virtual ~AppIntent() = default;
    virtual QList<IntentParameter> parameters() const = 0;
    // The required parameters that have no value yet; the runtime asks for them before performing.
    virtual QStringList missingParameters() const = 0;
    // Takes the user's answer for a parameter.
    virtual void setParameter(const QString &name, const QString &answer) = 0;
    // Runs the intent; host asks the user for values it needs while running. stop ends a run whose
    // user went away (with CancelledError where it waits).
    virtual QCoro::Task<IntentResult> perform(std::shared_ptr<IntentHost> host, std::stop_token stop) = 0;
};

} // namespace Platform::Intents
