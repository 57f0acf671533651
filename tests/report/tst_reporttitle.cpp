#include "pdffile.h"
#include "t_estatusbar.h"
#include "tlistviewmodel.h"
#include "tqrlabel.h"
#include "tquickreportredure.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

// The title of the printed list is the status text itself, never the shortened form the
// status bar draws when the text does not fit between its sections.
class TestReportTitle : public QObject
{
    Q_OBJECT
private slots:
    void titleTakesTheWholeStatusText();
};

void TestReportTitle::titleTakesTheWholeStatusText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TListViewModel list;
    list.addItem(TListItem {QStringLiteral("a.txt"),
        {QStringLiteral("1 Ko"), QStringLiteral("Document texte"),
            QStringLiteral("15/03/2011 14:22:08")},
        -1});
    TEStatusBar status;
    status.resize(794, 25);
    // A path of 300 characters, folders numbered 100, 101 ...: the bar shortens it in its
    // middle, where the printed title is read back (its ends run off the page).
    QString path = QStringLiteral("/srv/partage");
    int folders = 0;
    while (path.size() < 300)
        path += QStringLiteral("/Dossier %1").arg(100 + folders++);
    path.truncate(300);
    const QString caption = path + QStringLiteral(" 1 fichier(s)");
    const QString middle = QStringLiteral("%1/Dossier").arg(100 + folders / 2);
    status.setCaption(caption);
    QVERIFY(status.shownCaption() != caption);

    TQuickReportRedure report(&list, &status);
    const QString pdf = dir.filePath(QStringLiteral("title.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    report.Print(printer);
    QCOMPARE(report.QRLabelTITRE->Caption, caption);
    QVERIFY(!status.shownCaption().contains(middle));
    const QStringList words = PdfFile(pdf).words(1);
    QVERIFY2(words.contains(middle), qPrintable(words.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestReportTitle)
#include "tst_reporttitle.moc"
