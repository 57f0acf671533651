// Prints what the About dialog's fader and the help window cost: the time to draw one
// cross-faded frame against the 30 ms between two frames, the time to open the help file, and
// the time the help's search takes to read the words of every page when first used.

#include "tchmfile.h"
#include "thelpsearch.h"
#include "thelpwindow.h"
#include "ttextfader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

namespace {

double FrameMicroseconds(TTextFader &fader, int frames)
{
    QImage target(fader.size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    for (int frame = 0; frame < frames; ++frame) {
        target.fill(Qt::transparent);
        fader.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    return timer.nsecsElapsed() / 1000.0 / frames;
}

double OpenMilliseconds(const QString &helpFile, int opens)
{
    QElapsedTimer timer;
    timer.start();
    for (int open = 0; open < opens; ++open) {
        THelpWindow window(helpFile);
        window.showIndex();
        window.hide();
    }
    return timer.nsecsElapsed() / 1e6 / opens;
}

double SearchMilliseconds(const QString &helpFile, int builds)
{
    TChmFile file;
    if (!file.open(helpFile).isEmpty())
        return -1;
    QElapsedTimer timer;
    timer.start();
    for (int build = 0; build < builds; ++build)
        THelpSearch search(file);
    return timer.nsecsElapsed() / 1e6 / builds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    TTextFader fader;
    fader.resize(349, 25);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    fader.setFont(font);
    for (int line = 1; line <= 9; ++line)
        fader.Lines
            << QStringLiteral("Ligne numéro %1 du texte qui défile, assez longue").arg(line);
    // The middle of the second line's fade: both lines drawn and mixed.
    fader.setClock([] { return qint64(30 + 1970 + 12 * 30); });
    const double frame = FrameMicroseconds(fader, 2000);
    std::printf("fader: %.1f us per cross-faded frame, %.2f %% of the %d ms between frames\n",
        frame, frame / (fader.FadeDelay * 10.0), fader.FadeDelay);

    const QString helpFile = QDir(QCoreApplication::applicationDirPath()).filePath("Listorama.chm");
    std::printf("help window: %.2f ms to open %s on its index\n", OpenMilliseconds(helpFile, 50),
        qPrintable(helpFile));
    std::printf("help search: %.2f ms to read the words of every page of %s\n",
        SearchMilliseconds(helpFile, 50), qPrintable(helpFile));
    return 0;
}
