#pragma once
// One copy of the program per user. The running copy listens on a local socket
// that only its user can reach; a second start connects to it, asks it to come to
// the front, and ends.
#include <QObject>
#include <QString>

class QLocalServer;

namespace zelmar {

// The socket's name: the main window's class name and the user's id, and the
// value of ZELMAR_INSTANCE_KEY when it is set (separate copies for tests).
QString InstanceServerName();

// True when a running copy was found and asked to come to the front.
bool ActivateRunningCopy(int timeoutMs = 1000);

class SingleInstanceServer : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstanceServer(QObject* parent = nullptr);
  // Starts listening; a socket left behind by a copy that died is replaced.
  bool Listen();

 signals:
  void activationRequested();

 private:
  void Accept();

  QLocalServer* server_;
};

}  // namespace zelmar
