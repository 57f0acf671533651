#pragma once

// What the tests of the printed list share: rows of a known shape, a report printed to a PDF
// file, and the names read back from its pages.

#include "t_estatusbar.h"
#include "tlistview.h"
#include "tquickreportredure.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

const QString Status = QStringLiteral("/tmp/Docs 3 fichier(s)");
const QStringList HeaderWords = {"Fichier", "Taille", "Type", "Date", "de", "modification"};

inline TListItem Row(int i)
{
    return {QStringLiteral("ligne-%1.txt").arg(i, 3, 10, QLatin1Char('0')),
        {QStringLiteral("%1 Ko").arg(i), QStringLiteral("Document texte"),
            QStringLiteral("15/03/2011 14:22:08")},
        0};
}

// The words a row prints, as pdftotext reads them.
inline QStringList RowWords(const TListItem &row)
{
    QStringList words = row.Caption.split(QLatin1Char(' '));
    for (const QString &text : row.SubItems)
        words += text.split(QLatin1Char(' '));
    return words;
}

inline void Fill(TListViewModel &list, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        list.addItem(Row(i));
}

inline std::unique_ptr<QPrinter> PdfPrinter(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

inline void PrintTo(TQuickRep &report, const QString &path)
{
    QFile::remove(path);
    const auto printer = PdfPrinter(path);
    report.Print(*printer);
}

// The file list, the status bar and the report as start-up makes them.
struct ReportFixture
{
    TListViewModel list;
    TEStatusBar status;
    TQuickReportRedure report {&list, &status};

    explicit ReportFixture(int rows)
    {
        status.setCaption(Status);
        Fill(list, 1, rows);
    }
};

// The first printed name of each row found on a page.
inline QStringList Names(const QStringList &words)
{
    return words.filter(QRegularExpression(QStringLiteral("^[a-z]+-\\d+\\.txt$")));
}

inline QAbstractButton *ButtonOf(QMessageBox *box, const QString &text)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    const auto found = std::find_if(buttons.begin(), buttons.end(),
        [&](QAbstractButton *button) { return button->text() == text; });
    return found != buttons.end() ? *found : nullptr;
}
