// The reference of the start-up benchmark: a Qt Widgets program that shows
// an empty main window and ends once the event loop has run, as
// `tolvane --quit-when-ready` ends once its first screens are up.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
