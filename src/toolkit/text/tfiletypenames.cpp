#include "tfiletypenames.h"

TFileTypeNames::TFileTypeNames(const TFileTypes &types)
    : m_types(types)
{
}

const QString &TFileTypeNames::nameOf(int type, const char *name, int length)
{
    if (type >= 0) {
        if (std::size_t(type) >= m_named.size())
            m_named.resize(std::size_t(type) + 1);
        QString &named = m_named[std::size_t(type)];
        if (named.isNull())
            named = m_types.typeName(type, name, length);
        return named;
    }
    // Looked up without a copy of the extension: most of a folder's names share a few.
    const QByteArrayView extension = TFileTypes::Extension(name, length);
    const auto known
        = m_unnamed.constFind(QByteArray::fromRawData(extension.data(), extension.size()));
    if (known != m_unnamed.cend())
        return *known;
    return *m_unnamed.insert(extension.toByteArray(), m_types.typeName(type, name, length));
}
