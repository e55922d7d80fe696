// The program's entry: the application object with its title, the main window, the message loop.
#include "app/seams/QtMessageBox.h"
#include "app/shell/AppStyle.h"
#include "app/shell/fMain.h"
#include "core/uTools2.h"
#include "platform/AppPaths.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  ApplyAppStyle();
  InstallQtMessageBox();
  TfMain* window = CreateMainWindow(AppPaths::ForProcess());
  if (!window) return 1;
  window->show();
  return app.exec();
}
