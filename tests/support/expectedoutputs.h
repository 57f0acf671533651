#pragma once

// The outputs expected of small file lists, written out byte for byte: the fixed-width text
// and the HTML page, for the engines' tests and the commands' alike.

#include "exporttesting.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Lines of the fixed-width text, each ended by CR LF.
inline QByteArray Lines(const QList<QByteArray> &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text;
}

inline QByteArray Dashes(int count)
{
    return QByteArray(count, '-');
}

// Two files under the file list's captions: widths 9, 6, 14 and 19, lines of 51 characters.
inline const Rows TwoFiles = {
    {"notes.txt", "1 Ko", "Document texte", "12/03/2011 09:15:02"},
    {"photo.jpg", "245 Ko", "Image JPEG", "01/12/2010 18:40:32"},
};
inline const QByteArray TwoFilesCaptions = "Nom       Taille Type           Date de modification";
inline const QByteArray NotesLine = "notes.txt 1 Ko   Document texte 12/03/2011 09:15:02";
inline const QByteArray PhotoLine = "photo.jpg 245 Ko Image JPEG     01/12/2010 18:40:32";
inline const QByteArray TwoFilesText
    = Lines({TwoFilesCaptions, Dashes(51), NotesLine, PhotoLine, Dashes(51)});

inline const QByteArray EmptyListText
    = Lines({"Nom Taille Type Date de modification", Dashes(3), Dashes(3)});

// The HTML page: its head with the captions, its end, and the rows of a few files.
inline const QByteArray Head = "<html>\r\n"
                               "<head>\r\n"
                               "<meta charset=\"utf-8\">\r\n"
                               "<title>HTML-Ansicht: ListView1</title>\r\n"
                               "</head>\r\n"
                               "<table border=\"1\" bordercolor=\"#000000\">\r\n"
                               "<tr>\r\n"
                               "<td><b><center>Nom</center></b></td>\r\n"
                               "<td><b><center>Taille</center></b></td>\r\n"
                               "<td><b><center>Type</center></b></td>\r\n"
                               "<td><b><center>Date de modification</center></b></td>\r\n"
                               "</tr>\r\n";
inline const QByteArray End = "</table>\r\n"
                              "</html>\r\n";

inline const QStringList Notes = {"notes.txt", "1 Ko", "Document texte", "12/03/2011 09:15:02"};
inline const QByteArray NotesRow
    = "<tr>\r\n"
      "<td>notes.txt</td>\r\n"
      "<td>1 Ko</td><td>Document texte</td><td>12/03/2011 09:15:02</td></tr>";
inline const QStringList Photo = {"photo.jpg", "245 Ko", "Image JPEG", "01/12/2010 18:40:32"};
inline const QByteArray PhotoRow
    = "<tr>\r\n"
      "<td>photo.jpg</td>\r\n"
      "<td>245 Ko</td><td>Image JPEG</td><td>01/12/2010 18:40:32</td></tr>";
inline const QStringList Readme = {"README", "3 Ko", "Fichier", "02/01/2011"};
inline const QByteArray ReadmeRow = "<tr>\r\n"
                                    "<td>README</td>\r\n"
                                    "<td>3 Ko</td><td>Fichier</td><td>02/01/2011</td></tr>";
