#pragma once
// The Ask intent at a terminal: questions and dialogs go to the error stream, answers come from the
// input, and only the result's value goes to the output, so the command can feed a pipe. Replies
// come from outside: their control characters (but newline and tab) are dropped before printing.
// A boolean question takes y, yes, n or no; end of input dismisses a question. A line of input is
// read only up to its limit, so an input without line breaks never fills memory.
#include "Platform/Intents/AppIntent.h"
#include "VantrelApp/Intents/ModelEntity.h"

#include <QLocalSocket>

#include <cstdio>

namespace VantrelApp {

// A line of input longer than the terminal takes; nothing of it is sent.
class AskInputError : public Platform::Error {
public:
    explicit AskInputError(qsizetype limit);
    QString errorDescription() const override;

private:
    qsizetype limit_;
};

class AskTerminal {
public:
    // The longest line of input, a prompt or an answer, without its line break.
    static constexpr qsizetype maxInputLine = 1024 * 1024;

    AskTerminal(FILE *in, FILE *out, FILE *err, qsizetype maxInput = maxInputLine)
        : in_(in)
        , out_(out)
        , err_(err)
        , maxInput_(maxInput) {}

    // text without its control characters, newline and tab kept.
    static QString printable(const QString &text);

    // Blocks until the user answers or the input ends (nothing); AskInputError for a line over the
    // limit, of which at most one byte more than the limit has been read.
    std::optional<QString> ask(Platform::Intents::IntentParameter::Kind kind, const QString &dialog) const;
    void present(const Platform::Intents::IntentResult &result) const;
    void fail(const QString &text) const;
    // Both shortcuts with their phrases, a model phrase once per model.
    void listShortcuts(const QList<ModelEntity> &models) const;

    // Hands request to the running app over socket and relays its questions and answers until it
    // ends the run: 0 after a result, 1 after a failure, a dismissal, a hang-up or a line of input
    // over the limit. models receives the answer to a models request. The app must acknowledge within
    // acknowledgeMs.
    int relay(QLocalSocket &socket, const QByteArray &request, QList<ModelEntity> *models = nullptr,
              int acknowledgeMs = 2000) const;

private:
    std::optional<QString> readLine() const;
    void write(FILE *stream, const QString &text) const;

    FILE *in_;
    FILE *out_;
    FILE *err_;
    qsizetype maxInput_;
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
    // Whether a question waits for its answer from the input now.
    bool isAsking() const { return *asking_; }

private:
    AskTerminal terminal_;
    std::shared_ptr<bool> asking_ = std::make_shared<bool>(false);
};

} // namespace VantrelApp
