#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct mschm_decompressor;
struct mschmd_file;
struct mschmd_header;

// A compiled HTML help file read through libmspack: its pages, pictures and sitemaps, and the
// title, default topic, contents and index names that its system data declares. The file is
// outside input: whatever it claims is checked before it is believed.
class TChmFile
{
public:
    TChmFile();
    ~TChmFile();
    Q_DISABLE_COPY(TChmFile)

    // Opens the file; answers an empty text, or what went wrong in French.
    QString open(const QString &path);

    bool isOpen() const { return m_header != nullptr; }

    // Forgets the file, as a damaged one found out late must be.
    void close();

    // The file last opened, as it was named.
    QString path() const { return m_path; }

    // Whether the file's directory lists an object under that path ("/page.htm").
    bool holds(const QString &objectPath) const;

    // The paths of the pages the file's directory lists (".htm" and ".html" objects), in its
    // order.
    QStringList pagePaths() const;

    // The object stored under that path, or nothing when the file lists none or it cannot
    // be read back (damaged, or larger than any help object).
    std::optional<QByteArray> read(const QString &objectPath) const;

    QString Title;
    QString DefaultTopic;
    QString ContentsFile;
    QString IndexFile;

private:
    struct System;
    struct Closer
    {
        void operator()(mschm_decompressor *decompressor) const;
    };

    bool readSystemData();
    mschmd_file *find(const QString &objectPath) const;
    bool compressedSectionListed() const;

    QString m_path;
    QByteArray m_encodedPath;
    std::unique_ptr<System> m_system;
    std::unique_ptr<mschm_decompressor, Closer> m_decompressor;
    mschmd_header *m_header = nullptr;
    QHash<QString, mschmd_file *> m_objects;
};

// What the help window says of a help file that is damaged or is no help file at all.
QString UnreadableHelpFile(const QString &path);

// A text of the help file as the reader sees it: UTF-8 where the bytes are valid UTF-8, else
// the Western code page that help files were written in.
QString HelpText(const QByteArray &bytes);
