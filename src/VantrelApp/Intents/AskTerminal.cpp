#include "VantrelApp/Intents/AskTerminal.h"

#include "Platform/Async/Worker.h"
#include "VantrelApp/Intents/AskProtocol.h"
#include "VantrelApp/Intents/VantrelShortcuts.h"

#include <cstdlib>

namespace VantrelApp {

using Platform::Intents::IntentParameter;
using Platform::Intents::IntentResult;

namespace {

const QString applicationName = QStringLiteral("Vantrel");

// Reads one line from socket, waiting at most timeoutMs (-1: as long as it takes); nothing when the
// app hung up, took too long or sent a line over the limit.
std::optional<QByteArray> receiveLine(QLocalSocket &socket, int timeoutMs) {
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > Platform::LaunchChannel::maxLine)
            return std::nullopt;
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return std::nullopt;
        if (!socket.waitForReadyRead(timeoutMs) && !socket.canReadLine())
            return std::nullopt;
    }
    return socket.readLine(Platform::LaunchChannel::maxLine + 2).chopped(1);
}

} // namespace

QString AskTerminal::printable(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\t' || c.category() != QChar::Other_Control)
            kept.append(c);
    }
    return kept;
}

void AskTerminal::write(FILE *stream, const QString &text) const {
    const QByteArray bytes = printable(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

std::optional<QString> AskTerminal::readLine() const {
    QByteArray line;
    for (int c = std::fgetc(in_); c != '\n'; c = std::fgetc(in_)) {
        if (c == EOF)
            return line.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(line));
        line.append(char(c));
    }
    return QString::fromUtf8(line);
}

std::optional<QString> AskTerminal::ask(IntentParameter::Kind kind, const QString &dialog) const {
    if (kind == IntentParameter::Kind::text) {
        write(err_, dialog + QStringLiteral("\n> "));
        return readLine();
    }
    for (;;) {
        write(err_, dialog + QStringLiteral(" [y/n] "));
        const std::optional<QString> line = readLine();
        if (!line)
            return std::nullopt;
        const QString answer = line->trimmed().toLower();
        if (answer == QLatin1String("y") || answer == QLatin1String("yes"))
            return QStringLiteral("true");
        if (answer == QLatin1String("n") || answer == QLatin1String("no"))
            return QStringLiteral("false");
    }
}

void AskTerminal::present(const IntentResult &result) const {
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
            for (const ModelEntity &model : models)
                listing += QStringLiteral("  ") + phrase.text(applicationName, model.displayTitle()) + u'\n';
        }
    }
    write(out_, listing);
}

int AskTerminal::relay(QLocalSocket &socket, const QByteArray &request, QList<ModelEntity> *models,
                       int acknowledgeMs) const {
    socket.write(request + '\n');
    socket.waitForBytesWritten(1000);
    const std::optional<QByteArray> first = receiveLine(socket, acknowledgeMs);
    try {
        if (!first || !std::holds_alternative<AskAccepted>(decodeReply(*first))) {
            fail(QStringLiteral("The running Vantrel does not take asks. Quit it and try again."));
            return 1;
        }
        for (;;) {
            const std::optional<QByteArray> line = receiveLine(socket, -1);
            if (!line) {
                fail(QStringLiteral("The running Vantrel ended the ask."));
                return 1;
            }
            const AskReply reply = decodeReply(*line);
            if (const auto *question = std::get_if<AskQuestion>(&reply)) {
                const std::optional<QString> answer = ask(question->kind, question->dialog);
                if (!answer)
                    return 1; // hanging up dismisses the question
                socket.write(encodeAnswer(*answer) + '\n');
                socket.waitForBytesWritten(1000);
            } else if (const auto *result = std::get_if<IntentResult>(&reply)) {
                present(*result);
                return 0;
            } else if (const auto *list = std::get_if<QList<ModelEntity>>(&reply)) {
                if (models)
                    *models = *list;
                return 0;
            } else if (const auto *failure = std::get_if<AskFailure>(&reply)) {
                fail(failure->text);
                return 1;
            }
        }
    } catch (const AskProtocolError &error) {
        fail(QStringLiteral("The running Vantrel sent a line that is not understood: ") +
             QString::fromUtf8(error.what()));
        return 1;
    }
}

QCoro::Task<std::optional<QString>> TerminalHost::askValue(IntentParameter parameter, QString dialog) {
    const AskTerminal terminal = terminal_;
    const auto kind = parameter.kind;
    auto read = [terminal, kind, dialog] { return terminal.ask(kind, dialog); };
    co_return co_await Platform::onWorker(std::move(read));
}

} // namespace VantrelApp
