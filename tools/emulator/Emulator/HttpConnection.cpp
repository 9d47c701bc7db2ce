/*
 * Serves one accepted socket, one request at a time. Incoming bytes gather in m_buffer until
 * parseRequest can cut out a whole request; the handler turns it into a plan, and start, step and
 * writePieces send that plan with its delays and planned cuts. m_busy guards the cycle: it is set
 * before a response starts and cleared only in finish, which then looks in the buffer for the next
 * request. Pieces are pulled from the body source one by one, so a long stream is neither built
 * nor queued whole.
 */
#include "Emulator/HttpConnection.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>

namespace Emulator {
namespace {

// The request id the edge network puts on every response; its shape follows the real one (16 hex
// digits, a dash, a data-centre code).
QByteArray newRayId() {
    // Padding keeps the length fixed for small values: 0xabc becomes 0000000000000abc-EMU.
    const quint64 value = QRandomGenerator::global()->generate64();
    return QByteArray::number(value, 16).rightJustified(16, '0') + "-EMU";
}

QByteArray httpDate() {
    // The C locale keeps day and month names English whatever the machine's settings; GMT is
    // quoted so its letters are not read as format codes.
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, Handler handler, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(std::move(handler)) {
    // The socket is owned by this object, which deletes itself after the disconnect. deleteLater
    // is needed because the signal comes from that socket, which must not be destroyed while still
    // emitting.
    m_socket->setParent(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::step);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::socketDrained);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes may already be waiting when the connection is accepted.
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::readRequests() {
    m_buffer += m_socket->readAll();
    if (m_busy)
        return; // one response at a time; pipelined requests wait in the buffer
    HttpRequest request;
    // Incomplete waits for more bytes to arrive. Failed needs nothing more here, because refuse
    // has already started the error response.
    if (parseRequest(request) != Parse::Ready)
        return;
    m_busy = true;
    m_closeAfter = request.wantsClose();
    start(m_handler(request));
}

// Takes nothing out of m_buffer until head and body are both complete, so an Incomplete result
// simply parses again from the start when more bytes arrive.
HttpConnection::Parse HttpConnection::parseRequest(HttpRequest &request) {
    // Clients end lines with CR LF; a bare LF is tolerated, as most servers do.
    qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    qsizetype separator = 4;
    const qsizetype bareEnd = m_buffer.indexOf("\n\n");
    // The earlier blank line ends the head, so one inside the body is not mistaken for it. For
    // "GET / HTTP/1.1\n\n" headEnd is 14 and separator 2, which puts the body at 16.
    if (bareEnd >= 0 && (headEnd < 0 || bareEnd < headEnd)) {
        headEnd = bareEnd;
        separator = 2;
    }
    if (headEnd < 0) {
        if (m_buffer.size() > maxHeaderBytes) {
            refuse(431, QStringLiteral("Request header too large"));
            return Parse::Failed;
        }
        return Parse::Incomplete;
    }
    QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    // The target must start with a slash, so a full URL is refused, as is a doubled space, which
    // splits into more than three parts.
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/') || !requestLine[2].startsWith("HTTP/1.")) {
        refuse(400, QStringLiteral("Malformed request line"));
        return Parse::Failed;
    }
    request.method = requestLine[0];
    request.version = requestLine[2];
    const QByteArray target = requestLine[1];
    // "/a?b=1" gives path "/a" and query "b=1". Percent escapes are left undecoded here.
    const qsizetype question = target.indexOf('?');
    request.path = QString::fromLatin1(target.left(question < 0 ? target.size() : question));
    request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
    for (const QByteArray &line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            refuse(400, QStringLiteral("Malformed header line"));
            return Parse::Failed;
        }
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    if (request.hasHeader("Transfer-Encoding")) {
        // The client sends every body with a known length; a chunked upload would be a client change
        // worth noticing.
        refuse(501, QStringLiteral("Chunked request bodies are not accepted"));
        return Parse::Failed;
    }
    qint64 length = 0;
    if (request.hasHeader("Content-Length")) {
        bool ok = false;
        length = request.header("Content-Length").toLongLong(&ok);
        if (!ok || length < 0) {
            refuse(400, QStringLiteral("Invalid Content-Length"));
            return Parse::Failed;
        }
        if (length > maxBodyBytes) {
            refuse(413, QStringLiteral("Request body too large"));
            return Parse::Failed;
        }
    }
    const qsizetype bodyStart = headEnd + separator;
    // The length is already limited by the check above, which bounds how long a request can stay
    // incomplete here.
    if (m_buffer.size() < bodyStart + length)
        return Parse::Incomplete;
    request.body = m_buffer.mid(bodyStart, length);
    // What remains belongs to the next pipelined request.
    m_buffer.remove(0, bodyStart + length);
    return Parse::Ready;
}

// After a bad head there is no telling where the next request begins, so the buffer is dropped and
// the connection closes once the error is sent.
void HttpConnection::refuse(int status, const QString &text) {
    m_busy = true;
    m_closeAfter = true;
    m_buffer.clear();
    start(ResponsePlan::detail(status, text));
}

void HttpConnection::start(ResponsePlan plan) {
    m_plan = std::move(plan);
    m_body = m_plan.bodySource();
    m_headWritten = false;
    m_nextPiece.reset();
    m_bodyBytes = 0;
    m_noBody = m_plan.status == 204 || m_plan.status == 304 || m_plan.status < 200;
    // Even a delay of zero goes through the timer, so step runs from the event loop and not inside
    // readRequests.
    m_timer.start(m_plan.delayMs);
}

// The one timer serves two waits: the delay before the head, then the delays between pieces.
// m_headWritten tells which one has just ended.
void HttpConnection::step() {
    if (m_headWritten) {
        m_nextDue = true; // the timer was the next piece's delay
        writePieces();
        return;
    }
    if (m_plan.dropBeforeResponse) {
        close();
        return;
    }
    writeHead();
    m_headWritten = true;
    // A limit of zero sends the head alone, before any piece is pulled from the source.
    if (m_plan.dropAfterBytes && *m_plan.dropAfterBytes <= 0 && !m_noBody) {
        close();
        return;
    }
    m_nextPiece = m_body();
    m_nextDue = false;
    writePieces();
}

void HttpConnection::writePieces() {
    while (m_nextPiece) {
        if (!m_nextDue && m_nextPiece->delayMs > 0) {
            m_timer.start(m_nextPiece->delayMs);
            return;
        }
        if (m_socket->bytesToWrite() > maxQueuedBytes) {
            // This piece's delay is already over, so marking it due keeps it from being waited for
            // again once the socket drains.
            m_nextDue = true;
            m_waitingForRoom = true;
            return;
        }
        const QByteArray &bytes = m_nextPiece->bytes;
        // With a limit of 10, 8 bytes sent and a piece of 5, the sum 13 passes the limit, so 2
        // bytes go out before the cut. A body that ends exactly on the limit finishes normally.
        if (m_plan.dropAfterBytes && m_bodyBytes + bytes.size() > *m_plan.dropAfterBytes) {
            writePiece(bytes.left(*m_plan.dropAfterBytes - m_bodyBytes), bytes.size());
            close();
            return;
        }
        writePiece(bytes, bytes.size());
        m_nextPiece = m_body();
        m_nextDue = false;
    }
    finish();
}

void HttpConnection::socketDrained() {
    // bytesWritten also fires while a piece waits for its delay; without the flag, each such
    // signal would re-enter writePieces and restart that timer.
    if (m_waitingForRoom && m_socket->bytesToWrite() <= maxQueuedBytes) {
        m_waitingForRoom = false;
        writePieces();
    }
}

void HttpConnection::writeHead() {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(m_plan.status) + ' ' + reasonPhrase(m_plan.status) + "\r\n";
    for (const auto &[name, value] : std::as_const(m_plan.headers))
        head += name + ": " + value + "\r\n";
    head += "Date: " + httpDate() + "\r\n";
    if (m_plan.header("cf-ray").isEmpty())
        head += "cf-ray: " + newRayId() + "\r\n";
    // A plain body announces its full size even when a cut is planned, so the client can tell that
    // bytes are missing.
    if (!m_noBody) {
        if (m_plan.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Content-Length: " + QByteArray::number(m_plan.body().size()) + "\r\n";
    }
    if (m_closeAfter)
        head += "Connection: close\r\n";
    m_socket->write(head + "\r\n");
}

void HttpConnection::writePiece(const QByteArray &bytes, qsizetype announced) {
    // An empty piece must not be written in chunked mode, where a chunk of size zero ends the
    // body.
    if (m_noBody || announced == 0)
        return;
    // The chunk size is the full piece, even for a cut one: 2 bytes of 5 go out as size 5 with no
    // closing line end, leaving the chunk visibly unfinished.
    if (m_plan.chunked)
        m_socket->write(QByteArray::number(announced, 16) + "\r\n" + bytes +
                        (bytes.size() == announced ? "\r\n" : ""));
    else
        m_socket->write(bytes);
    m_bodyBytes += bytes.size();
}

void HttpConnection::finish() {
    // Comes before the final chunk is written, so a chunked body ends without its terminator.
    if (m_plan.dropAtEnd) {
        close();
        return;
    }
    if (m_plan.holdOpen)
        return; // stays busy until the client or the server goes away
    if (m_plan.chunked && !m_noBody)
        m_socket->write("0\r\n\r\n");
    if (m_closeAfter) {
        close();
        return;
    }
    m_busy = false;
    // Pipelined bytes may already be in the buffer and would raise no new readyRead, so the next
    // read is queued explicitly.
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

// Stopping the timer and clearing m_waitingForRoom matter because the socket still reports written
// bytes while it drains, and either could otherwise resume the response. The disconnect that
// follows deletes this object.
void HttpConnection::close() {
    m_timer.stop();
    m_waitingForRoom = false;
    m_nextPiece.reset();
    m_busy = true; // nothing more is read or answered
    // Writes what is queued, then closes: the client sees exactly the bytes planned before the cut.
    m_socket->disconnectFromHost();
}

} // namespace Emulator
