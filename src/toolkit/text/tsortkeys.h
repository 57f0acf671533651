#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

struct UCollator;

// The collation keys of a list's captions under the locale's collation, in large blocks: two
// captions compare as their keys do, byte by byte, which is many times cheaper than comparing
// the texts themselves when a long list is sorted.
class TSortKeys
{
public:
    explicit TSortKeys(const QLocale &locale);
    ~TSortKeys();
    Q_DISABLE_COPY(TSortKeys)

    // Makes the key of the next caption; keys are numbered from 0 in the order made.
    void append(const QString &caption);
    // The key of a caption, nul-terminated.
    const char *key(int index) const { return m_keys[std::size_t(index)]; }
    // Forgets every key.
    void clear();

private:
    void newBlock(std::size_t size);
    void store(std::size_t size);

    UCollator *m_collator = nullptr; // none for the C locale: code point order
    std::vector<const char *> m_keys;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr; // the free end of the last block
    std::size_t m_free = 0;
};
