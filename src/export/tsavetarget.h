#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// What stands under the name a save is to write, seen without following that name when it is
// a symbolic link. A link is resolved here, once: the save then writes the file found now,
// whatever the link leads to by the time the user has answered.
struct TSaveTarget
{
    enum class Kind { New, Existing, LinkToFile, DanglingLink };

    Kind kind = Kind::New;
    QString named; // the path as the user named it
    QByteArray file; // the file to write, as the file system spells it
    QString leadsTo; // where a link leads, absolute, as the questions show it
    dev_t device = 0; // the identity, type and permissions of the file found, when there is one
    ino_t inode = 0;
    mode_t mode = 0;

    // The named file's last component, as the questions show it (by the display rule of names).
    QString name() const;
    // Whether a file stands under the name, or where its link leads.
    bool exists() const { return kind == Kind::Existing || kind == Kind::LinkToFile; }
};

// Looks at what stands under the path now.
TSaveTarget InspectSaveTarget(const QString &path);
