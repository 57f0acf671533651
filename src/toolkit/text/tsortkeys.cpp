#include "tsortkeys.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;
// Bytes past the room of each block, so that a key may be read a word at a time up to seven
// bytes past its end (compare).
constexpr std::size_t WordSlack = sizeof(quint64);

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

// ICU's sort keys, as the collators of a tertiary strength write them: the primary weights,
// then each level after a separator byte, runs of the common weight of a level written as one
// byte a run (up to a count) and a nul at the end.
constexpr unsigned char LevelSeparator = 0x01;
constexpr char16_t FirstPrintable = 0x20;
constexpr char16_t LastPrintable = 0x7e;
constexpr unsigned char CommonWeight = 0x05;
struct CommonRuns
{
    unsigned char low; // a run's byte before a lower weight or the level's end: low + count - 1
    unsigned char high; // before a higher weight: high - (count - 1)
    int most; // commons that one byte holds
};
constexpr CommonRuns SecondaryRuns {0x05, 0x45, 0x21};
constexpr CommonRuns TertiaryRuns {0x05, 0xc5, 0x61};

unsigned char *WriteCommonRun(
    unsigned char *to, int count, bool beforeHigher, const CommonRuns &runs)
{
    if (count == 0)
        return to;
    for (--count; count >= runs.most; count -= runs.most)
        *to++ = static_cast<unsigned char>(runs.low + runs.most - 1);
    *to++ = static_cast<unsigned char>(beforeHigher ? runs.high - count : runs.low + count);
    return to;
}

} // namespace

// The keys of printable ASCII captions, most names of a listing, written from each character's
// weights rather than by ICU, which took several hundred nanoseconds a name, most of a row's
// texts (perf over bench_scan --list). Where the collator gives every such character one
// primary of up to three bytes, the common secondary and a one-byte tertiary, and nothing joins
// characters (no contraction, no compression of primaries), its key is those weights in a row;
// the weights are read from ICU's own keys, and the writing is checked against ICU's keys of
// every pair of characters and of long runs before it is used.
struct TSortKeys::AsciiWeights
{
    static constexpr char16_t First = FirstPrintable;
    static constexpr char16_t Last = LastPrintable;
    static constexpr int Count = Last - First + 1;

    std::array<std::array<unsigned char, 3>, Count> primaries {};
    std::array<unsigned char, Count> primaryLengths {}; // 0: the character is ICU's to weigh
    std::array<unsigned char, Count> tertiaries {};

    // The key's bytes written at `to`, its nul included; 0 where a character is not in the
    // table, and more than room where the key would not fit.
    std::size_t write(QStringView caption, unsigned char *to, std::size_t room) const
    {
        const std::size_t n = std::size_t(caption.size());
        if (n == 0)
            return 0;
        for (QChar c : caption) {
            const char16_t u = c.unicode();
            if (u < First || u > Last || primaryLengths[u - First] == 0)
                return 0;
        }
        // Three bytes a primary, a tertiary each and a secondary run byte per 33 at most.
        const std::size_t most = 4 * n + n / 32 + 5;
        if (most > room)
            return most;
        unsigned char *at = to;
        for (QChar c : caption) {
            const int index = c.unicode() - First;
            for (int i = 0; i < primaryLengths[index]; ++i)
                *at++ = primaries[index][i];
        }
        *at++ = LevelSeparator;
        at = WriteCommonRun(at, int(n), false, SecondaryRuns);
        *at++ = LevelSeparator;
        int commons = 0;
        for (QChar c : caption) {
            const unsigned char tertiary = tertiaries[c.unicode() - First];
            if (tertiary == CommonWeight) {
                ++commons;
                continue;
            }
            at = WriteCommonRun(at, commons, tertiary > CommonWeight, TertiaryRuns);
            commons = 0;
            *at++ = tertiary;
        }
        at = WriteCommonRun(at, commons, false, TertiaryRuns);
        *at++ = '\0';
        return std::size_t(at - to);
    }

    // Reads each character's weights from its key alone; false where a key is not of the form
    // written above.
    bool read(const UCollator *collator)
    {
        for (int index = 0; index < Count; ++index) {
            const UChar c = UChar(First + index);
            unsigned char key[32];
            const int size = ucol_getSortKey(collator, &c, 1, key, int(sizeof key));
            if (size < 6 || size > int(sizeof key))
                return false;
            const std::ptrdiff_t primary = std::find(key, key + size, LevelSeparator) - key;
            if (primary < 1 || primary > 3 || size != primary + 5
                || key[primary + 1] != CommonWeight || key[primary + 2] != LevelSeparator
                || key[primary + 3] <= LevelSeparator || key[primary + 4] != 0)
                return false;
            std::copy(key, key + primary, primaries[std::size_t(index)].begin());
            primaryLengths[std::size_t(index)] = static_cast<unsigned char>(primary);
            tertiaries[std::size_t(index)] = key[primary + 3];
        }
        return true;
    }

    bool sameAsIcu(const UCollator *collator, const std::u16string &text) const
    {
        unsigned char ours[2048];
        unsigned char icu[2048];
        const std::size_t size
            = write(QStringView(text.data(), qsizetype(text.size())), ours, sizeof ours);
        const int icuSize = ucol_getSortKey(collator, reinterpret_cast<const UChar *>(text.data()),
            int(text.size()), icu, int(sizeof icu));
        return size > 0 && size <= sizeof ours && std::size_t(icuSize) == size
            && std::equal(ours, ours + size, icu);
    }

    // Every pair of characters (whatever joins two characters shows in a pair), and runs of
    // the commons long enough to take several bytes, before the level's end and before a
    // higher weight.
    bool writesAsIcu(const UCollator *collator) const
    {
        std::u16string text(2, u' ');
        for (char16_t a = First; a <= Last; ++a) {
            for (char16_t b = First; b <= Last; ++b) {
                text[0] = a;
                text[1] = b;
                if (!sameAsIcu(collator, text))
                    return false;
            }
        }
        for (const char16_t *unit : {u"a", u"A", u"aA", u"Aa", u"a-", u"W"}) {
            for (int n : {32, 33, 34, 66, 67, 96, 97, 98, 194, 195, 200}) {
                text.clear();
                for (int i = 0; i < n; ++i)
                    text += unit;
                if (!sameAsIcu(collator, text) || !sameAsIcu(collator, text + u"A"))
                    return false;
            }
        }
        return true;
    }
};

namespace {

// Only the collators of a tertiary strength, blanks and punctuation weighed, no level of case
// and no accents read backwards, write keys of that form.
bool MayWriteAscii(const UCollator *collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto is = [&](UColAttribute attribute, UColAttributeValue value) {
        return ucol_getAttribute(collator, attribute, &status) == value;
    };
    return is(UCOL_STRENGTH, UCOL_TERTIARY) && is(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE)
        && is(UCOL_CASE_LEVEL, UCOL_OFF) && is(UCOL_CASE_FIRST, UCOL_OFF)
        && is(UCOL_FRENCH_COLLATION, UCOL_OFF) && is(UCOL_NUMERIC_COLLATION, UCOL_OFF)
        && U_SUCCESS(status);
}

// Whether the collator joins printable ASCII characters anywhere: a contraction ("ch" of Czech)
// or a character weighed by the ones before it, wholly of such characters, would apply to an
// ASCII caption, however long. Those that take another character (the root's "l·") never do.
bool JoinsAscii(const UCollator *collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USet, void (*)(USet *)> joined(uset_openEmpty(), uset_close);
    ucol_getContractionsAndExpansions(collator, joined.get(), nullptr, true, &status);
    if (U_FAILURE(status))
        return true;
    for (int i = 0; i < uset_getItemCount(joined.get()); ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[64];
        const int length = uset_getItem(joined.get(), i, &start, &end, text, 64, &status);
        if (U_FAILURE(status) || length > 64)
            return true;
        if (length > 0 && std::all_of(text, text + length, [](UChar c) {
                return c >= FirstPrintable && c <= LastPrintable;
            }))
            return true;
    }
    return false;
}

} // namespace

// Read and checked once per collator's locale: the check asks ICU for some ten thousand keys.
std::shared_ptr<const TSortKeys::AsciiWeights> TSortKeys::asciiWeights(
    const UCollator *collator, const QByteArray &name)
{
    static std::mutex &lock = *new std::mutex;
    static auto &known = *new std::map<QByteArray, std::shared_ptr<const AsciiWeights>>;
    const std::lock_guard<std::mutex> held(lock);
    const auto found = known.find(name);
    if (found != known.end())
        return found->second;
    auto weights = std::make_shared<AsciiWeights>();
    std::shared_ptr<const AsciiWeights> usable;
    if (MayWriteAscii(collator) && !JoinsAscii(collator) && weights->read(collator)
        && weights->writesAsIcu(collator))
        usable = weights;
    known.emplace(name, usable);
    return usable;
}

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
        return;
    }
    m_asciiToAsk = name;
}

void TSortKeys::askAsciiWeights()
{
    if (m_asciiToAsk.isEmpty())
        return;
    m_ascii = asciiWeights(m_collator, m_asciiToAsk);
    m_asciiToAsk.clear();
}

TSortKeys::~TSortKeys()
{
    ucol_close(m_collator);
}

void TSortKeys::newBlock(std::size_t size)
{
    const std::size_t blockSize = std::max(size, BlockSize);
    m_blocks.emplace_back(new char[blockSize + WordSlack]);
    std::memset(m_blocks.back().get() + blockSize, 0, WordSlack);
    m_next = m_blocks.back().get();
    m_free = blockSize;
}

// A folder as the first bytes of a key, none of them nul, in an order strcmp keeps: for each
// folder down from the listed one, its place among its parent's subfolders; then a byte 1, below
// any place, so that a folder's own files come before its subfolders' and a subfolder's whole
// tree before the next subfolder's. A place below PlacesInOneByte is one byte, raised by two;
// a larger one is a count of digits raised by PlacesInOneByte + 1, then the digits of what is
// left of it, counted from 1, in base 255, each raised by one. Most folders hold far fewer
// subfolders than that: a byte a level, where a count and a digit took two (a key is kept for
// every row: bench_scan --tree's bytes a row). The listed folder's rows take the byte 1 alone.
// A rank is the place of a folder one step down.
QByteArray TSortKeys::SubfolderKey(QByteArrayView folderKey, quint32 place)
{
    constexpr quint32 PlacesInOneByte = 249;
    QByteArray key(folderKey.chopped(folderKey.isEmpty() ? 0 : 1).toByteArray());
    if (place < PlacesInOneByte) {
        key.append(char(place + 2));
        key.append(ListedFolderKey());
        return key;
    }
    unsigned char digits[5]; // 255 to the fifth power is above any place
    std::size_t count = 0;
    for (quint64 value = quint64(place - PlacesInOneByte) + 1; value > 0; value /= 255)
        digits[count++] = static_cast<unsigned char>(value % 255 + 1);
    key.append(char(PlacesInOneByte + 1 + count));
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
    askAsciiWeights();
    const auto *text = reinterpret_cast<const UChar *>(caption.utf16());
    const int length = int(caption.size());
    // Written straight into the room left in the block, after the folder's bytes; asked again
    // in a new block when the key and the name do not fit.
    const auto write = [&] {
        if (m_free < prefix)
            return m_free + 1;
        std::memcpy(m_next, folder.data(), prefix);
        auto *to = reinterpret_cast<uint8_t *>(m_next + prefix);
        const std::size_t room = m_free - prefix;
        if (m_ascii) {
            const std::size_t written = m_ascii->write(caption, to, room);
            if (written > 0)
                return prefix + written;
        }
        return prefix + std::size_t(ucol_getSortKey(m_collator, text, length, to, int(room)));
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
