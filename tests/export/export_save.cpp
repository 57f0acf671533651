// Saves a text through the program's own file saving, so that a test can run it as another
// user: root, which runs the tests, is never refused a write. The text is the second argument,
// or else standard input.
#include "savewholefile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    QByteArray text(argc == 3 ? argv[2] : "");
    if (argc == 2) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return 2;
        text = input.readAll();
    }
    try {
        if (const auto target = ConfirmSaveTarget(QFile::decodeName(argv[1]), {}))
            SaveWholeFile(*target, {text});
    } catch (const std::exception &error) {
        std::fputs(error.what(), stdout);
        return 1;
    }
    return 0;
}
