// The program's entry: the application object with its title, the main window, the message loop.
#include "app/seams/QtMessageBox.h"
#include "app/shell/AppStyle.h"
#include "app/shell/AppTitle.h"
#include "app/shell/fMain.h"
#include "platform/AppPaths.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral(ZT_APP_TITLE));
  ApplyAppStyle();
  InstallQtMessageBox();
  TfMain* window = CreateMainWindow(AppPaths::ForProcess());
  if (!window) return 1;
  window->show();
  return app.exec();
}
