// Shows the program's error box with the message given on the command line and saves its
// picture into a PNG file, as the program draws the box on the same display: a scenario
// compares the two pictures.
//
//   render_errorbox MESSAGE FILE

#include "startup.h"
#include "tapplication.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    TApplication application(argc, argv);
    PrepareApplication(application);
    const QString file = QString::fromLocal8Bit(argv[2]);
    bool saved = false;
    // The box runs its own event loop: it is taken once it is on the screen.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        poll.stop();
        saved = box->grab().save(file);
        box->close();
    });
    poll.start(10);
    TApplication::showErrorText(QString::fromLocal8Bit(argv[1]));
    return saved ? 0 : 1;
}
