/*
 * Pairs each export format with the producer of its content and with the path it is written to, in
 * two switches that must cover the same formats.
 */
#include "texportformat.h"

#include "exportfilenames.h"
#include "listviewtocsv.h"
#include "listviewtohtml.h"
#include "listviewtojson.h"
#include "listviewtomarkdown.h"

TContentProducer ExportProducer(
    TExportFormat format, TListViewModel &list, const QString &listName, const QString &folder)
{
    // Without a default case, compilers can warn of a format added to the enumeration but not
    // here.
    switch (format) {
    case TExportFormat::Html:
        return HTMLPageProducer(list, listName);
    case TExportFormat::Csv:
        return CSVProducer(list);
    case TExportFormat::Json:
        return JSONProducer(list, folder);
    case TExportFormat::Markdown:
        return MarkdownProducer(list);
    }
    Q_UNREACHABLE();
    return {};
}

QString ExportPath(TExportFormat format, const QString &chosen)
{
    switch (format) {
    case TExportFormat::Html:
        return chosen;
    case TExportFormat::Csv:
        return TypedPath(chosen, QStringLiteral(".csv"));
    case TExportFormat::Json:
        return TypedPath(chosen, QStringLiteral(".json"));
    case TExportFormat::Markdown:
        return TypedPath(chosen, QStringLiteral(".md"));
    }
    // Promises the compiler that no other value comes: the return after it is not a fallback for
    // one.
    Q_UNREACHABLE();
    return {};
}
