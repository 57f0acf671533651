// Renders the program's SVG art into a square PNG of the icon theme's fixed sizes, with the
// same renderer that draws the window icon, so the menu shows the picture the window shows.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

static QImage RenderedIcon(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

static int Fail(const QString &message)
{
    std::fprintf(stderr, "rendericon: %s\n", qPrintable(message));
    return 1;
}

int main(int argc, char **argv)
{
    // A build machine has no display; text in the art still needs fonts, hence a GUI app.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 4)
        return Fail(QStringLiteral("usage: rendericon ART.svg SIZE OUT.png"));

    bool sizeOk = false;
    const int size = arguments.at(2).toInt(&sizeOk);
    if (!sizeOk || size <= 0)
        return Fail(QStringLiteral("not a size: %1").arg(arguments.at(2)));

    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid())
        return Fail(QStringLiteral("cannot read %1").arg(arguments.at(1)));

    if (!RenderedIcon(renderer, size).save(arguments.at(3), "PNG"))
        return Fail(QStringLiteral("cannot write %1").arg(arguments.at(3)));
    return 0;
}
