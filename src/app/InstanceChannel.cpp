/*
 * Carries one file from a second instance to the running one over a local socket. EncodeHandOver
 * and DecodeHandOver build and check the framed message. SendToRunningInstance connects with
 * retries, writes one message and waits for the one-byte answer. InstanceServer gives each
 * connection its own buffer and checks the header as soon as it has arrived. After answering, it
 * passes the decoded file to the receiver on a later event-loop turn.
 */
#include "InstanceChannel.h"

#include "CommandLine.h"
#include "LockFile.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace fnk::app {

namespace {
constexpr char kMagic[] = "VNT1";
constexpr size_t kHeader = 7;
constexpr int kConnectionTimeoutMs = 5000;
} // namespace

QString HandOverSocketPath(const std::string& folder)
{
    // The user id in the name gives each user a separate socket even in a shared folder.
    const std::string base = folder.empty() ? RuntimeFolder() : folder;
    return QString::fromStdString(base + "/" + kFrameMarker + "-" + std::to_string(::getuid()));
}

std::string EncodeHandOver(int kind, const std::string& path)
{
    if ((kind != kFilePackage && kind != kFileTrade) || path.empty() || path.size() > kMaxFilePathBytes ||
        path.find('\0') != std::string::npos)
        return {};
    std::string out(kMagic, 4);
    out += static_cast<char>('0' + kind);
    // The length goes in two big-endian bytes after the kind character: a 259-byte path gives 0x01
    // 0x03.
    out += static_cast<char>((path.size() >> 8) & 0xff);
    out += static_cast<char>(path.size() & 0xff);
    out += path;
    return out;
}

bool DecodeHandOver(const std::string& bytes, int& kind, std::string& path)
{
    if (bytes.size() < kHeader || bytes.compare(0, 4, kMagic) != 0)
        return false;
    const int k = bytes[4] - '0';
    const size_t length = (static_cast<unsigned char>(bytes[5]) << 8) | static_cast<unsigned char>(bytes[6]);
    // The total size must equal header plus length exactly, so bytes after the path also make the
    // message malformed.
    if ((k != kFilePackage && k != kFileTrade) || length == 0 || length > kMaxFilePathBytes ||
        bytes.size() != kHeader + length)
        return false;
    std::string p = bytes.substr(kHeader);
    if (p.find('\0') != std::string::npos)
        return false;
    kind = k;
    path = std::move(p);
    return true;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // UserAccessOption restricts the socket to the user who created it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::OnConnection);
}

InstanceServer::~InstanceServer() { m_server->close(); }

bool InstanceServer::Listen(const QString& socketPath)
{
    // removeServer deletes a leftover socket file; listen fails on a name that already exists.
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

QString InstanceServer::ErrorString() const { return m_server->errorString(); }

void InstanceServer::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The connection's heap buffer is freed when the socket disconnects. The timer is a child
        // of the socket and goes with it.
        auto* buffer = new std::string;
        // A peer that never finishes its message is dropped.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
        timer->start(kConnectionTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            const QByteArray data = socket->readAll();
            buffer->append(data.constData(), static_cast<size_t>(data.size()));
            // The size cap is checked before anything else, so a peer cannot grow the buffer past
            // the largest valid message.
            if (buffer->size() > kHeader + kMaxFilePathBytes) {
                socket->abort();
                return;
            }
            if (buffer->size() < kHeader)
                return;
            const size_t length = (static_cast<unsigned char>((*buffer)[5]) << 8) |
                                  static_cast<unsigned char>((*buffer)[6]);
            const char kind0 = (*buffer)[4];
            // The header is judged as soon as its seven bytes are in, so a wrong magic, kind or
            // length ends the connection without waiting for the rest.
            if (buffer->compare(0, 4, kMagic) != 0 || (kind0 != '1' && kind0 != '2') || length == 0 ||
                length > kMaxFilePathBytes) {
                socket->abort();
                return;
            }
            if (buffer->size() < kHeader + length)
                return;
            int kind = 0;
            std::string path;
            if (!DecodeHandOver(*buffer, kind, path)) {
                socket->abort();
                return;
            }
            buffer->clear();
            // 'K' is sent only for a message that decoded completely.
            socket->write("K", 1);
            socket->flush();
            socket->disconnectFromServer();
            if (m_receiver) {
                // The receiver may run modal dialogs; let the socket finish first.
                QTimer::singleShot(0, this, [this, kind, path] {
                    if (m_receiver)
                        m_receiver(kind, path);
                });
            }
        });
    }
}

bool SendToRunningInstance(const QString& socketPath, int kind, const std::string& path, int timeoutMs)
{
    const std::string message = EncodeHandOver(kind, path);
    if (message.empty())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        // The wait is kept at least 1 ms, so a spent deadline still gets one bounded attempt.
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(message.data(), static_cast<qint64>(message.size()));
            if (!socket.waitForBytesWritten(kConnectionTimeoutMs))
                return false;
            // Once connected, the write and each read wait have their own 5-second limit,
            // independent of the connection deadline.
            while (socket.bytesAvailable() < 1) {
                if (!socket.waitForReadyRead(kConnectionTimeoutMs))
                    return false;
            }
            char answer = 0;
            return socket.read(&answer, 1) == 1 && answer == 'K';
        }
        if (deadline.hasExpired())
            return false;
        // A refused attempt sleeps 50 ms and tries again, giving a running instance that is still
        // starting until the deadline to begin listening.
        QThread::msleep(50);
    }
}

} // namespace fnk::app
