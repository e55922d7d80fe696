#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevro Tool 2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zevro Tool 2"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zevro Tool v2.0.5"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
