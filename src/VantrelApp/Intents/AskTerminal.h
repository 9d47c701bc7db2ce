#pragma once
// The Ask intent at a terminal: questions and dialogs go to the error stream, answers come from the
// input, and only the result's value goes to the output, so the command can feed a pipe. Replies
// come from outside: their control characters (but newline and tab) are dropped before printing.
// A boolean question takes y, yes, n or no; end of input dismisses a question.
#include "Platform/Intents/AppIntent.h"
#include "VantrelApp/Intents/ModelEntity.h"

#include <QLocalSocket>

#include <cstdio>

namespace VantrelApp {

class AskTerminal {
public:
    AskTerminal(FILE *in, FILE *out, FILE *err)
        : in_(in)
        , out_(out)
        , err_(err) {}

    // text without its control characters, newline and tab kept.
    static QString printable(const QString &text);

    // Blocks until the user answers or the input ends (nothing).
    std::optional<QString> ask(Platform::Intents::IntentParameter::Kind kind, const QString &dialog) const;
    void present(const Platform::Intents::IntentResult &result) const;
    void fail(const QString &text) const;
    // Both shortcuts with their phrases, a model phrase once per model.
    void listShortcuts(const QList<ModelEntity> &models) const;

    // Hands request to the running app over socket and relays its questions and answers until it
    // ends the run: 0 after a result, 1 after a failure, a dismissal or a hang-up. models receives
    // the answer to a models request. The app must acknowledge within acknowledgeMs.
    int relay(QLocalSocket &socket, const QByteArray &request, QList<ModelEntity> *models = nullptr,
              int acknowledgeMs = 2000) const;

private:
    std::optional<QString> readLine() const;
    void write(FILE *stream, const QString &text) const;

    FILE *in_;
    FILE *out_;
    FILE *err_;
};

// The host of a run inside this process: the terminal, read on a worker so the services go on.
class TerminalHost final : public Platform::Intents::IntentHost {
public:
    explicit TerminalHost(AskTerminal terminal)
        : terminal_(terminal) {}
    QCoro::Task<std::optional<QString>> askValue(Platform::Intents::IntentParameter parameter,
                                                 QString dialog) override;
    void present(const Platform::Intents::IntentResult &result) override { terminal_.present(result); }
    void fail(const QString &text) override { terminal_.fail(text); }

private:
    AskTerminal terminal_;
};

} // namespace VantrelApp
