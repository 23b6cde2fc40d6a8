// The least a window like the player's costs: a QMainWindow with a menu bar
// and a black 640×480 area, no pictures, no sound. The reference for the
// start-up time and the memory of the real program.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Run"));
    menu->addAction(QStringLiteral("&Quit"), &application, &QApplication::quit);
    QWidget area;
    area.setFixedSize(640, 480);
    area.setAutoFillBackground(true);
    QPalette black = area.palette();
    black.setColor(QPalette::Window, Qt::black);
    area.setPalette(black);
    window.setCentralWidget(&area);
    window.show();
    return QApplication::exec();
}
