// Saves a text through the program's own file saving, so that a test can run it as another
// user: root, which runs the tests, is never refused a write.
#include "savewholefile.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    try {
        SaveWholeFile(QString::fromLocal8Bit(argv[1]), {QByteArray(argv[2])});
    } catch (const std::exception &error) {
        std::fputs(error.what(), stdout);
        return 1;
    }
    return 0;
}
