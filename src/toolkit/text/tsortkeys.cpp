#include "tsortkeys.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

TSortKeys::TSortKeys(const QLocale &locale)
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

void TSortKeys::append(const QString &caption)
{
    if (!m_collator) {
        const QByteArray utf8 = caption.toUtf8();
        const std::size_t size = std::size_t(utf8.size()) + 1;
        if (size > m_free)
            newBlock(size);
        std::memcpy(m_next, utf8.constData(), size);
        store(size);
        return;
    }
    const auto *text = reinterpret_cast<const UChar *>(caption.utf16());
    const int length = int(caption.size());
    // Written straight into the room left in the block; asked again in a new block when the
    // key does not fit.
    const auto write = [&] {
        return std::size_t(ucol_getSortKey(
            m_collator, text, length, reinterpret_cast<uint8_t *>(m_next), int(m_free)));
    };
    std::size_t size = write();
    if (size > m_free) {
        newBlock(size);
        size = write();
    }
    store(size);
}

void TSortKeys::store(std::size_t size)
{
    m_keys.push_back(m_next);
    m_next += size;
    m_free -= size;
}

void TSortKeys::clear()
{
    m_keys.clear();
    m_blocks.clear();
    m_next = nullptr;
    m_free = 0;
}
