/*
 * Holds both ends of a short exchange over a socket whose name both derive in the same way. The
 * second start writes one line and leaves; the running copy turns that line into a signal.
 * ActivateRunningCopy must be tried before Listen, because Listen removes a name that is already
 * taken.
 */
#include "ui/shell/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace zelmar {

namespace {

const QByteArray kActivate = "activate\n";

}  // namespace

QString InstanceServerName() {
  QString name = QStringLiteral("ZelmarFrameWindow-%1").arg(static_cast<qulonglong>(::getuid()));
  const QString key = qEnvironmentVariable("ZELMAR_INSTANCE_KEY");
  if (!key.isEmpty()) name += QLatin1Char('-') + key;
  return name;
}

bool ActivateRunningCopy(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(InstanceServerName());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kActivate);
  // The outcome is not checked, so true means that a connection was made, not that the request was
  // read.
  socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  return true;
}

SingleInstanceServer::SingleInstanceServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstanceServer::Accept);
}

bool SingleInstanceServer::Listen() {
  const QString name = InstanceServerName();
  if (server_->listen(name)) return true;
  // Nobody answered on it (the caller tried first), so the socket is stale.
  QLocalServer::removeServer(name);
  return server_->listen(name);
}

void SingleInstanceServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto read = [this, socket] {
      if (!socket->canReadLine()) return;
      // Only the one request is understood; anything else is dropped.
      if (socket->readLine(64) == kActivate) emit activationRequested();
      socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    // Bytes may have come before readyRead was connected, so the reader also runs once by hand;
    // without a whole line it returns and waits for the signal.
    read();
  }
}

}  // namespace zelmar
