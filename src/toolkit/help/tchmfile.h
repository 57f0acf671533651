#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct chmFile;

// A compiled HTML help file read through chmlib: its pages, pictures and sitemaps, and the
// title, default topic, contents and index names that its system data declares.
class TChmFile
{
public:
    TChmFile();
    ~TChmFile();
    Q_DISABLE_COPY(TChmFile)

    // Opens the file; answers an empty text, or what went wrong in French.
    QString open(const QString &path);

    bool isOpen() const { return m_file != nullptr; }

    // The object stored under that path ("/page.htm"), or nothing when the file holds none.
    std::optional<QByteArray> read(const QString &objectPath) const;

    QString Title;
    QString DefaultTopic;
    QString ContentsFile;
    QString IndexFile;

private:
    bool readSystemData();

    struct Closer
    {
        void operator()(chmFile *file) const;
    };
    std::unique_ptr<chmFile, Closer> m_file;
};

// A text of the help file as the reader sees it: UTF-8 where the bytes are valid UTF-8, else
// the Western code page that help files were written in.
QString HelpText(const QByteArray &bytes);
