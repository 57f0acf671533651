#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QtAlgorithms>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <vector>

struct UCollator;

// The collation keys of a list's captions under the locale's collation, in large blocks: two
// captions compare as their keys do, byte by byte, which is many times cheaper than comparing
// the texts themselves when a long list is sorted: bench_scan's "mixte" names, in no order,
// sort several times faster by their keys, making them included, than through
// QCollator::compare, which collates both texts again at every comparison (docs/performance.md);
// and keys, made by the workers, let them merge the order off the interface thread.
// QCollatorSortKey would do the same but holds each key in an object of its own, a heap block
// per row. Each key is followed by the file name's bytes, which order captions that the locale
// finds equal (an NFC and an NFD spelling).
//
// Keys made on one thread may be handed to another (take, then adopt): the blocks they lie in
// are shared, and a key is never written again once made.
class TSortKeys
{
public:
    // Keys made and handed over together, with the blocks that hold them.
    struct Taken
    {
        std::vector<const char *> keys;
        std::vector<std::shared_ptr<char[]>> blocks;
    };

    // With numbersByValue, digits collate by the number they write ("9" before "10"), as
    // Qt's file dialog orders names.
    explicit TSortKeys(const QLocale &locale, bool numbersByValue = false);
    ~TSortKeys();
    Q_DISABLE_COPY(TSortKeys)

    // Makes the key of the next caption in the folder of that rank among a list's folders (0
    // for a lone folder): the folder's rank, the caption's collation, then the name's bytes
    // (no nul among them) unless the key alone orders the name among all others (most ASCII
    // names). Keys are numbered from 0 in the order made.
    void append(const QString &caption, QByteArrayView name, quint32 folder = 0);
    // The same in a folder of a walk, known by its key (FolderKey, SubfolderKey): the keys of a
    // walk's rows order them folder by folder, depth first, each folder's own files first.
    void append(const QString &caption, QByteArrayView name, QByteArrayView folder);
    // The key of the listed folder itself, which its own rows start with.
    static QByteArray ListedFolderKey() { return QByteArray(1, '\1'); }
    // The key of a folder's subfolder at that place among its subfolders (from 0, in the list's
    // order).
    static QByteArray SubfolderKey(QByteArrayView folderKey, quint32 place);
    // The key of the folder of that rank: the listed folder for 0, else one step down from it.
    static QByteArray FolderKey(quint32 rank);
    // The key of a caption, after its folder's rank, and its name's bytes, nul-terminated
    // each, one after the other.
    const char *key(int index) const
    {
        return m_keys[std::size_t(index) >> SlabShift][std::size_t(index) & SlabMask];
    }
    int count() const { return int(m_count); }
    // Hands the keys made since the last take over to another owner and forgets them: the keys
    // made next are numbered from 0 again.
    Taken take();
    // Appends keys taken from another TSortKeys of the same locale.
    void adopt(const Taken &taken);
    // Forgets every key.
    void clear();
    // Forgets every key, handing what holds them over to parts, to be freed at another time.
    void releaseInto(std::vector<std::shared_ptr<void>> &parts);

    // Whether the keys of printable ASCII captions are written without asking ICU: the same
    // keys, made faster.
    bool writesAsciiKeys()
    {
        askAsciiWeights();
        return m_ascii != nullptr;
    }

    // The order of two keys: by folder, then the locale's, then the name's bytes.
    static int compare(const char *a, const char *b);

private:
    struct AsciiWeights;
    static std::shared_ptr<const AsciiWeights> asciiWeights(
        const UCollator *collator, const QByteArray &name);

    void askAsciiWeights();
    void newBlock(std::size_t size);
    void store(std::size_t keySize, QByteArrayView name);

    UCollator *m_collator = nullptr; // none for the C locale: code point order
    // The collator's weights of printable ASCII, where its keys of such captions are written
    // here; none where they are ICU's to write.
    std::shared_ptr<const AsciiWeights> m_ascii;
    // The collator's locale while its weights are still to be asked for: at the first key
    // written, not when made. A list's own keys are mostly adopted from its workers', and the
    // window's list is made at start, where the check was a twentieth of the interface
    // thread's work before the first paint (perf over bench_startup).
    QByteArray m_asciiToAsk;
    bool m_plainNamesAlone = true; // a plain name's key alone orders it
    // The keys by number, in slabs that never move: a list of a million keys grows without
    // copying them, and without the spare room a growing vector keeps (bench_scan's bytes a
    // row). Small slabs, since every worker of a listing keeps one for a batch's keys: twenty
    // of them on a slow mount.
    static constexpr std::size_t SlabShift = 9;
    static constexpr std::size_t SlabMask = (std::size_t(1) << SlabShift) - 1;
    void push(const char *key);
    std::vector<std::unique_ptr<const char *[]>> m_keys;
    std::size_t m_count = 0;
    std::vector<std::shared_ptr<char[]>> m_blocks;
    char *m_next = nullptr; // the free end of the last block
    std::size_t m_free = 0;
};

// strcmp's order, eight bytes at a time and inline: the keys of a folder's names share long
// beginnings ("Document "), and the call to strcmp was a third of the merges' time (perf over
// bench_scan --list). A word is read only where every byte before it is no nul in both keys,
// so a read ends at most seven bytes past a key's nul: within its block (WordSlack).
inline int TSortKeys::compare(const char *a, const char *b)
{
    constexpr quint64 Ones = ~quint64(0) / 0xff;
    constexpr quint64 Highs = Ones * 0x80;
    for (std::size_t at = 0;; at += sizeof(quint64)) {
        const quint64 x = qFromLittleEndian<quint64>(a + at);
        const quint64 y = qFromLittleEndian<quint64>(b + at);
        // The lowest byte flagged is a's first nul, exactly; bytes after it may be flagged too.
        const quint64 nuls = (x - Ones) & ~x & Highs;
        const quint64 stops = (x ^ y) | nuls;
        if (stops == 0)
            continue;
        const std::size_t first = at + std::size_t(qCountTrailingZeroBits(stops)) / 8;
        const auto left = uchar(a[first]);
        const auto right = uchar(b[first]);
        if (left != right)
            return left < right ? -1 : 1;
        // Both keys end here, equal: the names' bytes after them decide.
        return std::strcmp(a + first + 1, b + first + 1);
    }
}
