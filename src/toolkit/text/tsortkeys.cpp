#include "tsortkeys.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

// A name of printable ASCII characters but "?". Where every character weighs (punctuation and
// blanks too), no other name collates equal to it but one of a character it lacks, which is
// not ASCII (an ignorable one, such as a soft hyphen) and so comes after it byte-wise; a
// control character, shown as "?", weighs as "?" does. Its key needs no bytes after it, which
// spares a name's bytes on most rows of a listing, a fair part of what a row takes in
// bench_scan (docs/performance.md).
bool IsPlainName(QByteArrayView bytes)
{
    return std::all_of(
        bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '?'; });
}

} // namespace

TSortKeys::TSortKeys(const QLocale &locale, bool numbersByValue)
{
    if (locale.language() == QLocale::C)
        return;
    // The collator QCollator makes for the locale: its rules, with normalisation on, so that
    // an NFC and an NFD spelling compare equal.
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name
        = locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    m_collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        m_collator = nullptr;
        return;
    }
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    // Where punctuation and blanks are ignorable ("a-b" collates as "ab"), every key keeps its
    // name's bytes.
    m_plainNamesAlone
        = ucol_getAttribute(m_collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_NON_IGNORABLE;
    if (numbersByValue) {
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        // "a1" and "a01" then have one key: the names' bytes order them.
        m_plainNamesAlone = false;
    }
}

TSortKeys::~TSortKeys()
{
    ucol_close(m_collator);
}

void TSortKeys::newBlock(std::size_t size)
{
    const std::size_t blockSize = std::max(size, BlockSize);
    m_blocks.emplace_back(new char[blockSize]);
    m_next = m_blocks.back().get();
    m_free = blockSize;
}

// A folder as the first bytes of a key, none of them nul, in an order strcmp keeps: for each
// folder down from the listed one, its place among its parent's subfolders (counted from 1) as a
// count of digits raised by one, then the digits in base 255, each raised by one; then a byte 1,
// below any count, so that a folder's own files come before its subfolders' and a subfolder's
// whole tree before the next subfolder's. The listed folder's rows take that one byte. A rank
// is the place of a folder one step down.
QByteArray TSortKeys::SubfolderKey(QByteArrayView folderKey, quint32 place)
{
    QByteArray key(folderKey.chopped(folderKey.isEmpty() ? 0 : 1).toByteArray());
    unsigned char digits[4];
    std::size_t count = 0;
    for (quint32 value = place + 1; value > 0; value /= 255)
        digits[count++] = static_cast<unsigned char>(value % 255 + 1);
    key.append(char(count + 1));
    for (std::size_t i = 0; i < count; ++i)
        key.append(char(digits[count - 1 - i]));
    key.append(ListedFolderKey());
    return key;
}

QByteArray TSortKeys::FolderKey(quint32 rank)
{
    return rank == 0 ? ListedFolderKey() : SubfolderKey(ListedFolderKey(), rank - 1);
}

void TSortKeys::append(const QString &caption, QByteArrayView name, quint32 folder)
{
    append(caption, name, QByteArrayView(FolderKey(folder)));
}

void TSortKeys::append(const QString &caption, QByteArrayView name, QByteArrayView folder)
{
    if (m_plainNamesAlone && IsPlainName(name))
        name = QByteArrayView();
    const std::size_t nameSize = std::size_t(name.size()) + 1;
    const std::size_t prefix = std::size_t(folder.size());
    if (!m_collator) {
        const QByteArray utf8 = caption.toUtf8();
        const std::size_t size = std::size_t(utf8.size()) + 1;
        if (prefix + size + nameSize > m_free)
            newBlock(prefix + size + nameSize);
        std::memcpy(m_next, folder.data(), prefix);
        std::memcpy(m_next + prefix, utf8.constData(), size);
        store(prefix + size, name);
        return;
    }
    const auto *text = reinterpret_cast<const UChar *>(caption.utf16());
    const int length = int(caption.size());
    // Written straight into the room left in the block, after the folder's bytes; asked again
    // in a new block when the key and the name do not fit.
    const auto write = [&] {
        if (m_free < prefix)
            return m_free + 1;
        std::memcpy(m_next, folder.data(), prefix);
        return prefix
            + std::size_t(ucol_getSortKey(m_collator, text, length,
                reinterpret_cast<uint8_t *>(m_next + prefix), int(m_free - prefix)));
    };
    std::size_t size = write();
    if (size + nameSize > m_free) {
        newBlock(prefix + size + nameSize);
        size = write();
    }
    store(size, name);
}

void TSortKeys::store(std::size_t keySize, QByteArrayView name)
{
    push(m_next);
    std::copy(name.begin(), name.end(), m_next + keySize);
    m_next[keySize + std::size_t(name.size())] = '\0';
    const std::size_t size = keySize + std::size_t(name.size()) + 1;
    m_next += size;
    m_free -= size;
}

void TSortKeys::push(const char *key)
{
    if ((m_count >> SlabShift) == m_keys.size())
        m_keys.emplace_back(new const char *[SlabMask + 1]);
    m_keys[m_count >> SlabShift][m_count & SlabMask] = key;
    ++m_count;
}

TSortKeys::Taken TSortKeys::take()
{
    Taken taken;
    taken.keys.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i)
        taken.keys.push_back(key(int(i)));
    // The slabs stay for the next keys: a worker takes a batch's keys at a time.
    m_count = 0;
    // The last block given before may hold some of these keys too: it is shared again. Only
    // the block still being filled is kept here.
    taken.blocks.swap(m_blocks);
    if (!taken.blocks.empty())
        m_blocks.push_back(taken.blocks.back());
    return taken;
}

void TSortKeys::adopt(const Taken &taken)
{
    for (const char *key : taken.keys)
        push(key);
    for (const std::shared_ptr<char[]> &block : taken.blocks) {
        if (m_blocks.empty() || m_blocks.back() != block)
            m_blocks.push_back(block);
    }
    // New keys of this one's own go into a block of their own.
    m_next = nullptr;
    m_free = 0;
}

void TSortKeys::clear()
{
    m_keys.clear();
    m_count = 0;
    m_blocks.clear();
    m_next = nullptr;
    m_free = 0;
}

void TSortKeys::releaseInto(std::vector<std::shared_ptr<void>> &parts)
{
    for (std::unique_ptr<const char *[]> &slab : m_keys)
        parts.push_back(std::shared_ptr<const char *[]>(std::move(slab)));
    parts.insert(parts.end(), m_blocks.begin(), m_blocks.end());
    clear();
}

int TSortKeys::compare(const char *a, const char *b)
{
    const int order = std::strcmp(a, b);
    if (order != 0)
        return order;
    return std::strcmp(a + std::strlen(a) + 1, b + std::strlen(b) + 1);
}
