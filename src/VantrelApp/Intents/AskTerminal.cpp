/*
 * Runs one ask from a terminal against the app at the other end of a local socket. relay sends the
 * request, needs an acknowledgement within a time limit, then loops: a question goes through ask
 * to the input stream and its answer back over the socket, until a result, a model list, a failure
 * or a hang-up ends the run. What is printed goes through write, which filters it first.
 * TerminalHost puts the same blocking ask behind a coroutine and keeps a shared flag set while a
 * question is open.
 */
#include "VantrelApp/Intents/AskTerminal.h"

#include "Platform/Async/Worker.h"
#include "Platform/Launch/LaunchMessages.h"
#include "VantrelApp/Intents/AskProtocol.h"
#include "VantrelApp/Intents/VantrelShortcuts.h"

#include <string>

namespace VantrelApp {

using Platform::Intents::IntentParameter;
using Platform::Intents::IntentResult;

namespace {

const QString applicationName = QStringLiteral("Vantrel");

using Platform::LaunchMessages;

// An answer of the longest line of input fits a message to the running app even when every character
// of it is escaped (six bytes for a control character); a prompt on the command line is shorter still.
static_assert(6 * AskTerminal::maxInputLine + 64 <= LaunchMessages::maxToInstance);

// Hands message to the app and waits until the system took it (bounded by writeMs while the app takes
// nothing at all).
void sendMessage(QLocalSocket &socket, const QByteArray &message, int writeMs = 5000) {
    socket.write(LaunchMessages::frame(message));
    // write only queues the bytes, so they are pushed out here. The time limit starts again
    // whenever some bytes went through. A failed wait ends the loop without an error; the caller
    // learns of a hang-up from its next receiveMessage.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(writeMs)) {
    }
}

// The app's next message, waiting at most timeoutMs for each of its lines (-1: as long as it takes);
// nothing when the app hung up or took too long. A line or a message over the limit throws
// LaunchMessageError.
std::optional<QByteArray> receiveMessage(QLocalSocket &socket, Platform::LaunchMessageReader &reader,
                                         int timeoutMs) {
    const auto tooLong = [] {
        return Platform::LaunchMessageError("a line is longer than " +
                                            std::to_string(LaunchMessages::maxLine) + " bytes");
    };
    for (;;) {
        while (!socket.canReadLine()) {
            // Tested while no line break has come yet, so a line that never ends cannot go on
            // filling the buffer.
            if (socket.bytesAvailable() > LaunchMessages::maxLine)
                throw tooLong();
            // A closed socket alone does not end the reading: whole lines that came before the
            // hang-up are still in the buffer and are handed out first.
            if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
                return std::nullopt;
            // The wait can also fail because the app hung up right after its last line, hence the
            // second look for a whole line.
            if (!socket.waitForReadyRead(timeoutMs) && !socket.canReadLine())
                return std::nullopt;
        }
        // The line is in the socket's buffer already, whole.
        QByteArray line = socket.readLine();
        line.chop(1);
        // Catches a long line that arrived together with its line break, for which the loop above
        // never ran. A line of exactly maxLine bytes passes.
        if (line.size() > LaunchMessages::maxLine)
            throw tooLong();
        // The reader gives nothing until the last line of a message is in, so a message in three
        // lines takes three rounds.
        if (std::optional<QByteArray> message = reader.add(line))
            return message;
    }
}

// Marks a question as waiting for its answer while it lives.
struct AskingNow {
    explicit AskingNow(std::shared_ptr<bool> flag)
        : flag(std::move(flag)) {
        *this->flag = true;
    }
    ~AskingNow() { *flag = false; }
    // Shared with the host, so the destructor still has a flag to clear if the host is gone by
    // then.
    std::shared_ptr<bool> flag;
};

} // namespace

AskInputError::AskInputError(qsizetype limit)
    : Error("a line of input is longer than the limit")
    , limit_(limit) {}

QString AskInputError::errorDescription() const {
    return QStringLiteral("The input line is longer than %1 bytes, the most an ask takes: it was not sent.")
        .arg(limit_);
}

QString AskTerminal::printable(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // An escape character from the app is dropped and the rest of its sequence, such as
        // "[31m", prints as plain text. Surrogates are not in the control category, so characters
        // beyond 16 bits stay whole.
        if (c == u'\n' || c == u'\t' || c.category() != QChar::Other_Control)
            kept.append(c);
    }
    return kept;
}

void AskTerminal::write(FILE *stream, const QString &text) const {
    const QByteArray bytes = printable(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // The prompts end without a line break, so without the flush they could stay in the buffer
    // while the read already blocks.
    std::fflush(stream);
}

std::optional<QString> AskTerminal::readLine() const {
    // Bytes are gathered first and decoded together, since one UTF-8 character may span several of
    // them.
    QByteArray line;
    for (int c = std::fgetc(in_); c != '\n'; c = std::fgetc(in_)) {
        // A last line without a line break still counts: "yes" and then the end gives "yes", and
        // the next call gives nothing. An empty line gives an empty string, which is an answer and
        // not a dismissal.
        if (c == EOF)
            return line.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(line));
        // Tested before the byte is added: with a limit of 4, "abcd" and a line break pass, while
        // the fifth byte of "abcde" throws.
        if (line.size() == maxInput_)
            throw AskInputError(maxInput_);
        line.append(char(c));
    }
    return QString::fromUtf8(line);
}

std::optional<QString> AskTerminal::ask(IntentParameter::Kind kind, const QString &dialog) const {
    if (kind == IntentParameter::Kind::text) {
        write(err_, dialog + QStringLiteral("\n> "));
        return readLine();
    }
    // Anything but the four accepted words asks again, an empty line included; the end of the
    // input leaves the loop, so a closed pipe does not make it spin.
    for (;;) {
        write(err_, dialog + QStringLiteral(" [y/n] "));
        const std::optional<QString> line = readLine();
        if (!line)
            return std::nullopt;
        // " YES " becomes "yes" and is sent as "true", the form the protocol has for a boolean.
        const QString answer = line->trimmed().toLower();
        if (answer == QLatin1String("y") || answer == QLatin1String("yes"))
            return QStringLiteral("true");
        if (answer == QLatin1String("n") || answer == QLatin1String("no"))
            return QStringLiteral("false");
    }
}

void AskTerminal::present(const IntentResult &result) const {
    // A dialog equal to the value is left out, or a terminal showing both streams would print the
    // same text twice.
    if (result.dialog != result.value)
        write(err_, result.dialog + u'\n');
    write(out_, result.value + u'\n');
}

void AskTerminal::fail(const QString &text) const {
    write(err_, QStringLiteral("vantrel: ") + text + u'\n');
}

void AskTerminal::listShortcuts(const QList<ModelEntity> &models) const {
    QString listing;
    for (const AppShortcut &shortcut : VantrelShortcuts::appShortcuts()) {
        listing += shortcut.newChat ? QStringLiteral("New chat (vantrel --ask --continuous --new-chat):\n")
                                    : QStringLiteral("Ask (vantrel --ask --continuous):\n");
        for (const ShortcutPhrase &phrase : shortcut.phrases) {
            if (!phrase.usesModel()) {
                listing += QStringLiteral("  ") + phrase.text(applicationName) + u'\n';
                continue;
            }
            // With no models a model phrase leaves no line at all.
            for (const ModelEntity &model : models)
                listing += QStringLiteral("  ") + phrase.text(applicationName, model.displayTitle()) + u'\n';
        }
    }
    write(out_, listing);
}

int AskTerminal::relay(QLocalSocket &socket, const QByteArray &request, QList<ModelEntity> *models,
                       int acknowledgeMs) const {
    Platform::LaunchMessageReader reader(LaunchMessages::maxFromInstance);
    const auto notUnderstood = [this](const Platform::Error &error) {
        fail(QStringLiteral("The running Vantrel sent a message that is not understood: ") +
             QString::fromUtf8(error.what()));
        return 1;
    };
    try {
        sendMessage(socket, request);
        const std::optional<QByteArray> first = receiveMessage(socket, reader, acknowledgeMs);
        const std::optional<AskReply> acknowledgement =
            first ? std::optional(decodeReply(*first)) : std::nullopt;
        // A failure may come in place of the acknowledgement, as when the app has too many asks
        // open; its own text is shown rather than the general one below.
        if (const auto *refusal = acknowledgement ? std::get_if<AskFailure>(&*acknowledgement) : nullptr) {
            fail(refusal->text);
            return 1;
        }
        // Reached on a timeout, on a hang-up and on any other kind of reply, all taken as an app
        // that cannot run asks.
        if (!acknowledgement || !std::holds_alternative<AskAccepted>(*acknowledgement)) {
            fail(QStringLiteral("The running Vantrel does not take asks. Quit it and try again."));
            return 1;
        }
        for (;;) {
            // No time limit from here on: the app may take as long as it needs for its reply.
            const std::optional<QByteArray> message = receiveMessage(socket, reader, -1);
            if (!message) {
                fail(QStringLiteral("The running Vantrel ended the ask."));
                return 1;
            }
            const AskReply reply = decodeReply(*message);
            // A repeated acknowledgement matches none of these branches and is passed over.
            if (const auto *question = std::get_if<AskQuestion>(&reply)) {
                const std::optional<QString> answer = ask(question->kind, question->dialog);
                if (!answer)
                    return 1; // hanging up dismisses the question
                sendMessage(socket, encodeAnswer(*answer));
            } else if (const auto *result = std::get_if<IntentResult>(&reply)) {
                present(*result);
                return 0;
            } else if (const auto *list = std::get_if<QList<ModelEntity>>(&reply)) {
                // A caller that passed no list still gets 0; the models are then dropped.
                if (models)
                    *models = *list;
                return 0;
            } else if (const auto *failure = std::get_if<AskFailure>(&reply)) {
                fail(failure->text);
                return 1;
            }
        }
    } catch (const AskInputError &error) {
        fail(error.errorDescription());
        return 1;
    } catch (const AskProtocolError &error) {
        return notUnderstood(error);
    } catch (const Platform::LaunchMessageError &error) {
        return notUnderstood(error);
    }
}

QCoro::Task<std::optional<QString>> TerminalHost::askValue(IntentParameter parameter, QString dialog) {
    // The worker gets copies and never touches this object, so the host may go away while the read
    // still blocks. The copy uses the same streams, which must stay open until the read returns.
    const AskTerminal terminal = terminal_;
    const auto kind = parameter.kind;
    auto read = [terminal, kind, dialog] { return terminal.ask(kind, dialog); };
    // Set before the coroutine suspends and cleared when its frame ends, also when the read throws
    // AskInputError.
    const AskingNow asking{asking_};
    co_return co_await Platform::onWorker(std::move(read));
}

} // namespace VantrelApp
