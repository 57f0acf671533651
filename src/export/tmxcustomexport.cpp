#include "tmxcustomexport.h"

#include "exportfilenames.h"
#include "savewholefile.h"
#include "textwidth.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringEncoder>

#include <algorithm>
#include <type_traits>

namespace {

constexpr qsizetype BlockSize = 256 * 1024;

// The text of a run, growing block by block: each line goes whole into the last block.
class TextBlocks
{
public:
    void append(QByteArrayView line)
    {
        const qsizetype size = line.size() + 2;
        if (m_text.isEmpty() || m_text.last().size() + size > m_text.last().capacity()) {
            m_text.append(QByteArray());
            m_text.last().reserve(qMax(BlockSize, size));
        }
        // Within the block's room: a resize there moves nothing.
        QByteArray &block = m_text.last();
        const qsizetype at = block.size();
        block.resize(at + size);
        char *out = std::copy(line.cbegin(), line.cend(), block.data() + at);
        out[0] = '\r';
        out[1] = '\n';
    }

    TmxText take() { return std::move(m_text); }

private:
    TmxText m_text;
};

// The most bytes a text takes in UTF-8, and its UTF-8 bytes: a list's rows come in Latin-1
// where they can, and a line is written straight in UTF-8, the text's own encoding.
qsizetype MostUtf8Bytes(QAnyStringView text)
{
    return text.visit([](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            return view.size();
        else if constexpr (std::is_same_v<decltype(view), QLatin1StringView>)
            return view.size() * 2;
        else
            return view.size() * 3;
    });
}

char *CopyUtf8(QUtf8StringView text, char *out)
{
    return std::copy(text.data(), text.data() + text.size(), out);
}

char *CopyUtf8(QLatin1StringView text, char *out)
{
    for (const char c : text) {
        const uchar unit = uchar(c);
        if (unit < 0x80) {
            *out++ = c;
            continue;
        }
        *out++ = char(0xc0 | unit >> 6);
        *out++ = char(0x80 | (unit & 0x3f));
    }
    return out;
}

// Qt's encoder, stateless: a cell is a whole text, and nothing of it carries to the next.
char *CopyUtf8(QStringView text, char *out)
{
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    return utf8.appendToBuffer(out, text);
}

} // namespace

TmxCustomExport::TmxCustomExport(QObject *parent)
    : QObject(parent)
{
}

void TmxCustomExport::Execute()
{
    if (!HasSource())
        return;
    BeforeExport();
    // AfterExport closes every run that began, the one whose file could not be written too.
    struct AfterRun
    {
        TmxCustomExport *engine;
        ~AfterRun() { engine->AfterExport(); }
    } after {this};
    if (ExportType == xtTXT && FileName.isEmpty())
        return;
    DoExport(ExportType == xtTXT ? TargetPath() : QString());
}

QString TmxCustomExport::GetDefaultExtension() const
{
    return ExportType == xtTXT ? QStringLiteral("TXT") : QString();
}

QString TmxCustomExport::TargetPath() const
{
    // Where "liste.txt" and "liste.TXT" are two files, the name the user typed is kept when
    // it already has the right extension.
    const QString extension = QLatin1Char('.') + GetDefaultExtension();
    if (FileName.endsWith(extension, Qt::CaseInsensitive))
        return FileName;
    return ReplaceExtension(FileName, extension);
}

std::optional<TmxText> TmxCustomExport::BuildText()
{
    CurrentRow = 0;
    First();
    const int columns = GetColumnCount();
    if (columns == 0)
        return std::nullopt;
    takeLayout(columns);

    TextBlocks text;
    QByteArray line;
    if (Options & xoShowHeader) {
        QStringList captions;
        for (int column = 0; column < columns; ++column)
            captions << GetColumnCaption(column);
        if (!FormatRow(TmxValues(captions.cbegin(), captions.cend()), line))
            return std::nullopt;
        text.append(line);
    }
    const QString headerLine = GetSeparatorLine(xoHeaderLine);
    if (!headerLine.isEmpty())
        text.append(headerLine.toUtf8());
    for (; !Eof(); ++CurrentRow) {
        if (!FormatRow(GetRowValues(), line))
            return std::nullopt;
        text.append(line);
    }
    const QString footerLine = GetSeparatorLine(xoFooterLine);
    if (!footerLine.isEmpty())
        text.append(footerLine.toUtf8());
    return text.take();
}

void TmxCustomExport::takeLayout(int columns)
{
    m_widths.resize(columns);
    for (int column = 0; column < columns; ++column)
        m_widths[column] = GetMaxTextLength(column);
    m_layout.clear();
    for (int column = 0; column < columns; ++column) {
        if (IsColumnVisible(column))
            m_layout.append({column, GetColumnWidth(column),
                (Options & xoUseAlignments) && GetColumnAlignment(column) == caRight});
    }
}

void TmxCustomExport::DoExport(const QString &target)
{
    // Asked before the text is built: a no costs nothing.
    std::optional<TSaveTarget> file;
    if (ExportType == xtTXT && !(file = ConfirmSaveTarget(target, MayReplace)))
        return;
    const std::optional<TmxText> text = BuildText();
    if (!text)
        return;
    if (file)
        SaveWholeFile(*file, *text);
    else
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text->join()));
}

TmxColumnAlignment TmxCustomExport::GetColumnAlignment(int) const
{
    return caNone;
}

bool TmxCustomExport::FormatRow(const TmxValues &values, QByteArray &line) const
{
    // The room is counted from above (a column's blanks are at most its width), so that each
    // text is measured once.
    qsizetype room = qMax(0, m_layout.size() - 1);
    for (const ColumnLayout &layout : m_layout) {
        if (layout.column >= values.size())
            return false;
        room += MostUtf8Bytes(values.at(layout.column)) + layout.width;
    }
    line.resize(room); // keeps the room the previous line took
    char *out = line.data();
    for (const ColumnLayout &layout : m_layout) {
        // The blank goes between columns, so that a first column of empty texts still leaves
        // every line as wide as the dash lines.
        if (&layout != &m_layout.front())
            *out++ = ' ';
        const QAnyStringView text = values.at(layout.column);
        const qsizetype blanks = qMax(0, layout.width - TextWidth(text));
        if (layout.right)
            out = std::fill_n(out, blanks, ' ');
        out = text.visit([out](auto view) { return CopyUtf8(view, out); });
        if (!layout.right)
            out = std::fill_n(out, blanks, ' ');
    }
    line.resize(out - line.constData());
    return true;
}

QString TmxCustomExport::GetSeparatorLine(TmxExportOptions option) const
{
    return (Options & option) ? QString(GetLineWidth(), QLatin1Char('-')) : QString();
}

int TmxCustomExport::GetLineWidth() const
{
    int width = -1;
    for (const ColumnLayout &layout : m_layout)
        width += layout.width + 1;
    return qMax(0, width);
}

int TmxCustomExport::GetColumnWidth(int column) const
{
    return m_widths.value(column);
}
