// The least a window like the player's costs: a QMainWindow with a menu bar
// and a black 640×480 area, no pictures, no sound. The reference for the
// start-up, the memory and the quit of the real program. Its one menu item
// quits, from the menu (Alt+R, then Q) or with Ctrl+Q, as the player's does.

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Run"));
    QAction* quit = menu->addAction(QStringLiteral("&Quit"), &application, &QApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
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
