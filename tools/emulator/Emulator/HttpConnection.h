#pragma once
// One client connection: parses HTTP/1.1 requests (request line, headers, Content-Length bodies, bare LF
// tolerated), hands each to the server, and plays the planned response back, one at a time, keeping the
// connection alive between requests. Qt 6.4's QHttpServer cannot stream a chunked body piece by piece
// or cut a connection mid-body, and those raw faults are what the client's network code must survive,
// so the emulator speaks HTTP through this small responder of its own.
#include "Emulator/HttpRequest.h"
#include "Emulator/ResponsePlan.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace Emulator {

class HttpConnection : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ResponsePlan(HttpRequest &)>;

    // Takes ownership of the socket; the connection deletes itself when the socket closes.
    HttpConnection(QTcpSocket *socket, Handler handler, QObject *parent = nullptr);

    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;
    // The socket keeps whatever is written to it until the client takes it; the next piece waits
    // while more than this is queued, so a slow reader slows the stream instead of filling memory.
    static constexpr qint64 maxQueuedBytes = 256 * 1024;

private:
    enum class Parse { Incomplete, Ready, Failed };

    void readRequests();
    Parse parseRequest(HttpRequest &request);
    void refuse(int status, const QString &text);
    void start(ResponsePlan plan);
    // The head once its delay has passed, then the pieces as they become due.
    void step();
    // Writes the next pieces while they are due and the socket has room; then waits for the next
    // piece's delay, or for the socket to drain, or finishes.
    void writePieces();
    void socketDrained();
    void writeHead();
    // Writes body bytes; for a chunked body "announced" is the size the chunk header promises, so a cut
    // piece leaves an incomplete chunk on the wire.
    void writePiece(const QByteArray &bytes, qsizetype announced);
    void finish();
    void close();

    QTcpSocket *m_socket;
    Handler m_handler;
    QByteArray m_buffer;
    QTimer m_timer;

    // The response being played, if any.
    bool m_busy = false;
    bool m_closeAfter = false;
    ResponsePlan m_plan;
    BodySource m_body;
    bool m_headWritten = false;
    std::optional<BodyPiece> m_nextPiece;
    bool m_nextDue = false; // the next piece's delay has passed
    bool m_waitingForRoom = false;
    qint64 m_bodyBytes = 0;
    bool m_noBody = false;
};

} // namespace Emulator
