#include "tmxcustomexport.h"

#include "exportfilenames.h"
#include "savewholefile.h"
#include "textwidth.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <type_traits>

namespace {

constexpr qsizetype BlockSize = 256 * 1024;

// The text of a run in blocks handed to a sink as each fills: each line goes whole into a
// block, whose room is reused from block to block.
class TextBlocks
{
public:
    explicit TextBlocks(const TContentSink &sink)
        : m_sink(sink)
    {
        m_block.reserve(BlockSize);
    }

    // False once the sink has refused a block.
    bool append(QByteArrayView line, int rows)
    {
        const qsizetype size = line.size() + 2;
        if (!m_block.isEmpty() && m_block.size() + size > m_block.capacity() && !flush(rows))
            return false;
        if (size > m_block.capacity())
            m_block.reserve(size);
        // Within the block's room: a resize there moves nothing.
        const qsizetype at = m_block.size();
        m_block.resize(at + size);
        char *out = std::copy(line.cbegin(), line.cend(), m_block.data() + at);
        out[0] = '\r';
        out[1] = '\n';
        return true;
    }

    // Hands the block to the sink; false when it refused it.
    bool flush(int rows)
    {
        const bool taken = m_block.isEmpty() || m_sink(m_block, rows);
        m_block.resize(0); // keeps the room
        return taken;
    }

private:
    const TContentSink &m_sink;
    QByteArray m_block;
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

std::optional<QString> ClipboardText(const TContentProducer &content)
{
    // Decoded chunk by chunk: the text is never held whole in UTF-8 beside its copy in UTF-16.
    // The decoder keeps what a character left in one chunk for the next.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text;
    if (!content([&](QByteArrayView chunk, int) {
            text.append(utf8.decode(chunk));
            return true;
        }))
        return std::nullopt;
    return text;
}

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
    return TypedPath(FileName, QLatin1Char('.') + GetDefaultExtension());
}

std::optional<TmxText> TmxCustomExport::BuildText()
{
    TmxText text;
    if (!WriteText([&text](QByteArrayView chunk, int) {
            text.append(chunk.toByteArray());
            return true;
        }))
        return std::nullopt;
    return text;
}

bool TmxCustomExport::WriteText(const TContentSink &sink)
{
    CurrentRow = 0;
    First();
    const int columns = GetColumnCount();
    if (columns == 0)
        return false;
    takeLayout(columns);

    TextBlocks text(sink);
    QByteArray line;
    if (Options & xoShowHeader) {
        QStringList captions;
        for (int column = 0; column < columns; ++column)
            captions << GetColumnCaption(column);
        if (!FormatRow(TmxValues(captions.cbegin(), captions.cend()), line)
            || !text.append(line, 0))
            return false;
    }
    const QString headerLine = GetSeparatorLine(xoHeaderLine);
    if (!headerLine.isEmpty() && !text.append(headerLine.toUtf8(), 0))
        return false;
    for (; !Eof(); ++CurrentRow) {
        if (!FormatRow(GetRowValues(), line) || !text.append(line, CurrentRow))
            return false;
    }
    const QString footerLine = GetSeparatorLine(xoFooterLine);
    if (!footerLine.isEmpty() && !text.append(footerLine.toUtf8(), CurrentRow))
        return false;
    return text.flush(CurrentRow);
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
    const TContentProducer text = [this](const TContentSink &sink) { return WriteText(sink); };
    if (file) {
        RunWrite(Runner, text,
            [&](const TContentProducer &content) { return SaveWholeFile(*file, content); });
        return;
    }
    // The clipboard is filled here, on the thread that owns it.
    std::optional<QString> copy;
    if (RunWrite(Runner, text, [&copy](const TContentProducer &content) {
            copy = ClipboardText(content);
            return copy.has_value();
        }))
        QGuiApplication::clipboard()->setText(*copy);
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
