#pragma once

#include "tfiletypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// The type names of the names one thread meets, each made once: a MIME type's comment costs
// QMimeDatabase's lock and microseconds, and a name without a known type a text of its own.
// The tables of types are only read, so each worker of a listing has one of these; the same
// type gives the same string, which a row block keeps once.
class TFileTypeNames
{
public:
    explicit TFileTypeNames(const TFileTypes &types);

    // The type name of a name that TFileTypes::matchingType matched to that type (-1: none);
    // good until the next call. A reference, not a copy: a copy per row is two atomic counts
    // on a text the list shares with the interface thread.
    const QString &nameOf(int type, const char *name, int length);

private:
    const TFileTypes &m_types;
    std::vector<QString> m_named; // by type; null until met
    QHash<QByteArray, QString> m_unnamed; // by extension; empty for none
};
