#pragma once
// The hand-over between instances: the running instance listens on a local
// socket named after its main frame's marker ("secretFrame_Vantrelle") and
// the user id; a second instance sends it the kind and path of the file it
// was given and ends. One message per connection:
//   "VNT1", one byte kind ('1' package, '2' trade file), two bytes length
//   (big-endian), the path bytes (1 to 259, no NUL);
// the running instance answers one byte, 'K' when it took the file.

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QLocalServer;

namespace fnk::app {

inline constexpr const char* kFrameMarker = "secretFrame_Vantrelle";

/// The socket's full path for the user in folder (RuntimeFolder() when empty).
QString HandOverSocketPath(const std::string& folder = {});

/// Encodes one hand-over message; empty when kind or path is not acceptable.
std::string EncodeHandOver(int kind, const std::string& path);
/// Decodes a whole message; false when it is malformed.
bool DecodeHandOver(const std::string& bytes, int& kind, std::string& path);

class InstanceServer : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(int kind, const std::string& path)>;
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;
    /// Listens at socketPath, replacing a socket file left by a dead
    /// instance (the caller holds the instance lock, so none is alive).
    bool Listen(const QString& socketPath);
    /// Where handed-over files go; called on this object's thread.
    void SetReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    QString ErrorString() const;

private:
    void OnConnection();
    QLocalServer* m_server;
    Receiver m_receiver;
};

/// Sends the file to the running instance, retrying the connection until
/// timeoutMs passed (the running instance may still be starting). True when
/// the running instance confirmed it.
bool SendToRunningInstance(const QString& socketPath, int kind, const std::string& path, int timeoutMs = 10000);

} // namespace fnk::app
