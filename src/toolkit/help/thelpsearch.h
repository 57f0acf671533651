#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

class TChmFile;

// A page of the help file as the search lists it.
struct THelpTopic
{
    QString Title;
    QUrl Page;
};

// The full-text search over the pages of one help file: each page's words, folded, held in
// memory. Made when the search is first used, from what the file holds alone.
class THelpSearch
{
public:
    explicit THelpSearch(const TChmFile &file);

    // The pages holding every word of the text (whole words, letter case and accents
    // ignored), in French alphabetical order of their titles; none for a text without words.
    QList<THelpTopic> find(const QString &text) const;

private:
    struct Page
    {
        THelpTopic topic;
        QSet<QString> words;
    };
    QList<Page> m_pages;
};

// A text as the search compares it: accents dropped, letter case folded, the ligatures œ and
// æ spelt out, so that "Élève", "eleve" and "ÉLÈVE" are one word.
QString FoldedForSearch(const QString &text);

// The words of a text, folded for the search, in order.
QStringList SearchWords(const QString &text);
