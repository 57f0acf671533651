#pragma once

#include <QString>

#include <vector>

// One entry of a help file's contents or index: its name, the page it leads to ("Local",
// relative to the file's root) and the entries nested under it.
struct THelpEntry
{
    QString Name;
    QString Local;
    std::vector<THelpEntry> Children;
};

// The deepest level of entries kept: the top level is 1.
constexpr int MaxHelpEntryDepth = 32;

// The entries of a sitemap (the contents .hhc or index .hhk of a help file), nested as its
// lists are down to MaxHelpEntryDepth, where the entries of deeper lists join that level; a
// sitemap that is not well formed gives what could be read of it.
std::vector<THelpEntry> ReadSitemap(const QString &sitemap);
