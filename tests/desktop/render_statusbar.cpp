// Draws a status bar with the caption given on the command line into a PNG file, as the
// program draws its own on the same display: a scenario compares the two pictures.
//
//   render_statusbar WIDTH HEIGHT CAPTION FILE

#include "startup.h"
#include "t_estatusbar.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    QApplication application(argc, argv);
    PrepareApplication(application);
    TEStatusBar bar;
    bar.resize(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
    bar.setCaption(QString::fromLocal8Bit(argv[3]));
    // Before the clock's first tick: the date and time sections are blank.
    return bar.grab().save(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
}
