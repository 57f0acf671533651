#pragma once

#include "runwrite.h"
#include "savewholefile.h"

#include <QAnyStringView>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

#include <optional>

// The outputs of the export engine.
enum TmxExportType : quint8 { xtTXT, xtClipboard };

// The layout options of a run.
enum TmxExportOptions : quint16 {
    xoShowHeader = 0x1, // a caption row before the rows
    xoHeaderLine = 0x2, // a dash line after the caption row
    xoFooterLine = 0x4, // a dash line after the rows
    xoUseAlignments = 0x8, // ask the data source for each column's alignment
};
Q_DECLARE_FLAGS(TmxExportOptionSet, TmxExportOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TmxExportOptionSet)

// Where a column's texts stand in their width.
enum TmxColumnAlignment { caNone, caLeft, caRight };

// One row's texts, one per column: views on texts the data source keeps (in Latin-1 or
// UTF-16), valid while the row is formatted. Taking a row then copies nothing and touches no text's
// reference count.
using TmxValues = QVarLengthArray<QAnyStringView, 8>;

// The text of a run in blocks, as a sink took them.
using TmxText = QByteArrayList;

// The text of the clipboard from the content a producer makes; nothing when it stopped before
// its end.
std::optional<QString> ClipboardText(const TContentProducer &content);

// The generic export engine: it drives a run and builds the lines, asking its data source
// through overridable operations, and knows nothing of where the rows come from.
class TmxCustomExport : public QObject
{
    Q_OBJECT
public:
    explicit TmxCustomExport(QObject *parent = nullptr);

    TmxExportType ExportType = xtTXT;
    QString FileName;
    TmxExportOptionSet Options;
    qint32 CurrentRow = 0;
    // Asked before a text export replaces what stands under its file's name.
    AskToReplace MayReplace;
    // Carries out a run's write once its question is answered; here and now where empty.
    TWriteRunner Runner;

    // Runs one export of the current type. A row lacking a column's text ends the run
    // silently with nothing delivered, and so does a no to MayReplace; a file that cannot be
    // written, or a dangling link under its name, throws std::runtime_error with the French
    // cause.
    void Execute();

    // The extension of the current type's file, without its dot.
    virtual QString GetDefaultExtension() const;
    // The file a text export of FileName writes: its extension becomes the default one,
    // unless it already is that one in some letter case, which is kept as typed.
    QString TargetPath() const;

    // The whole text of a run, as delivered to the file or the clipboard; nothing when a row
    // lacks a column's text.
    std::optional<TmxText> BuildText();
    // The same text handed to the sink in blocks as it is made, never held whole, with the
    // rows written so far; false when a row lacks a column's text or the sink refused a block.
    bool WriteText(const TContentSink &sink);

    // The data source's operations, in their declared order.
    virtual void BeforeExport() { }
    virtual void AfterExport() { }
    virtual void First() = 0;
    virtual TmxColumnAlignment GetColumnAlignment(int column) const;
    virtual bool HasSource() const = 0;
    virtual bool Eof() const = 0;
    virtual bool IsColumnVisible(int column) const = 0;
    virtual bool IsRowSelected(int row) const = 0;
    virtual int GetMaxTextLength(int column) const = 0;
    virtual QString GetColumnCaption(int column) const = 0;
    virtual int GetColumnCount() const = 0;
    virtual TmxValues GetRowValues() const = 0;
    virtual int GetRowCount() = 0;

protected:
    // The run proper; target is the file to write (unused for the clipboard).
    virtual void DoExport(const QString &target);
    // Writes the output line of one text per column into line, in UTF-8, whose room is reused
    // from row to row; false when a column's text is missing.
    virtual bool FormatRow(const TmxValues &values, QByteArray &line) const;
    // The dash line of an option that is set, else empty.
    virtual QString GetSeparatorLine(TmxExportOptions option) const;
    virtual int GetLineWidth() const;
    virtual int GetColumnWidth(int column) const;

private:
    // A visible column as a run lays it out.
    struct ColumnLayout
    {
        int column;
        int width;
        bool right;
    };
    void takeLayout(int columns);

    // The widths and the layout of a run, taken once: the list cannot change while a run goes
    // on, and asking for them at every cell made three virtual calls a cell.
    QVector<int> m_widths;
    QVector<ColumnLayout> m_layout;
};
