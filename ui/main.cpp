// zelmar: the Synodal Bible reader and search program.
//   zelmar [DATA_DIRECTORY]
// Without an argument the database is looked for next to the program file, then
// where the installation put it.
#include <QApplication>

#include "ui/shell/guarded_application.h"
#include "ui/shell/zelmar_app.h"

int main(int argc, char** argv) {
  zelmar::GuardedApplication application(argc, argv);
  return zelmar::RunZelmar(QApplication::arguments(), &application);
}
