// The program's entry: the application object with its title, the main window, the message loop.
#include "app/seams/QtMessageBox.h"
#include "app/shell/AppStyle.h"
#include "app/shell/GraphicalSession.h"
#include "app/shell/fMain.h"
#include "app/widgets/ProgramIcon.h"
#include "core/uTools2.h"
#include "platform/AppPaths.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
  std::string noSession;
  if (!PrepareGraphicalSession(noSession)) {
    std::fprintf(stderr, "%s\n", noSession.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setApplicationVersion(QStringLiteral(ZT_VERSION));
  // The desktop matches the window to "zevrotool.desktop".
  QGuiApplication::setDesktopFileName(QStringLiteral("zevrotool"));
  QApplication::setWindowIcon(ProgramIcon());
  ApplyAppStyle();
  InstallQtMessageBox();
  TfMain* window = CreateMainWindow(AppPaths::ForProcess());
  if (!window) return 1;
  window->show();
  return app.exec();
}
