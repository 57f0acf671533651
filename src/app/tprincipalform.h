#pragma once

#include "runwrite.h"
#include "tlistingchoice.h"
#include "tmessagedialog.h"
#include "tprogresspace.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QShortcut;
class TEStatusBar;
class TGPanel;
class THHComp;
class TImageButton;
class TImageList;
class TListView;
class TmxListViewExport;
class TProposForm;
class TQuickReportRedure;
class TSaveDialog;
class TShellTreeView;
struct TSaveTarget;

// The main window: the toolbar band, the folder tree, the file list and the status bar.
class TPrincipalForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPrincipalForm(QWidget *parent = nullptr);
    ~TPrincipalForm() override;

    // The confirmation dialog of the commands: a Confirmation message with Oui and Non,
    // centred on this window; answers the modal result, mrYes for Oui.
    TModalResult ConfirmDlg(const QString &message);

    TGPanel *GPanel1;
    TImageButton *Image17;
    TImageButton *Image6;
    TImageButton *Image1;
    TImageButton *Image8;
    TImageButton *Image2;
    TImageButton *Image3;
    TImageButton *Image4;
    TImageButton *Image10;
    TImageButton *Image5;
    TShellTreeView *ShellTreeView1;
    TListView *ListView1;
    TImageList *ImageList1;
    TEStatusBar *EStatusBar1;
    QLineEdit *EditREPERTOIRE;
    TmxListViewExport *mxListViewExport1;
    THHComp *HHComp1;
    // The printed list over this window's list and status bar.
    TQuickReportRedure *QuickReportRedure;
    // The About dialog, owned by the window; made when first wanted, so that the window does
    // not wait for its art and its fader to be shown (perf over the start, bench_startup).
    TProposForm *ProposForm();
    // The clock that paces Imprimer's progress box, in milliseconds.
    std::function<qint64()> PrintClock;

    // Toolbar commands, from left to right.
    void Image17Click(); // "Effacer": empties the list
    void Image6Click(); // "Rafraîchir": repaints the list
    void Image1Click(); // "Copier": the fixed-width text onto the clipboard, once confirmed
    void Image8Click(); // "Enregistrer": the fixed-width text into a .TXT file
    void Image2Click(); // "Exporter": the list as an HTML page
    void Image3Click(); // "Imprimer": the A4 report on the default printer, once confirmed
    void Image4Click(); // "A propos": the About dialog
    void Image10Click(); // "Aide": the help window on its index
    void Image5Click(); // "Quitter": ends the program, once confirmed

    // A double click on a folder of the tree lists its files.
    void ShellTreeView1DblClick();
    // The tree's context menu: the selected folder listed with its subfolders.
    void ShellTreeView1ListSubfolders();
    // The tree's context menu: the selected folder listed as the dialog "Filtrer la liste"
    // chooses, once its OK is pressed.
    void ShellTreeView1ListFiltered();
    // Lists a folder given from outside (the command line, the menu entry, a drop: a path or
    // a file: URI, as raw bytes) as a double click on it would, the tree opened down to it or
    // to its nearest folder shown, as the choice says. Throws std::runtime_error, with the
    // error box's text, for anything that is not a folder that can be read.
    void OpenFolder(const QByteArray &given, const TListingChoice &choice = {});
    // Where the progress of a listing or a write reads the time; the system's steady clock
    // unless a test sets it.
    void setProgressClock(TProgressPace::Clock clock) { m_progressClock = std::move(clock); }

    // The save dialogs, SaveDialogTXT and SaveDialogHTM, made by Enregistrer and Exporter for
    // one showing, place themselves over the window as they open.
    void SaveDialogTXTShow(TSaveDialog *dialog);
    void SaveDialogHTMShow(TSaveDialog *dialog);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TProposForm *m_proposForm = nullptr;
    void createToolbar();
    void setKeyboardOrder();
    void nameForScreenReaders();
    void createFileList();
    void takeDroppedFolders();
    void listFolder(
        const QByteArray &folder, const QString &shown, const TListingChoice &choice = {});
    void placeSaveDialog(TSaveDialog *dialog);
    // Asks, where the save dialog has not, before a save replaces what stands under the name
    // it writes: a link's target, or a file other than the one chosen.
    bool MayReplace(const TSaveTarget &target, const QString &chosen);
    // Carries out a write off the interface thread, its progress shown past a second; the
    // commands that would change the list or write it wait meanwhile.
    bool writeOffThread(const TContentProducer &content, const TWriteDelivery &delivery);
    // While a write reads the list, the list cannot change: Copier, Enregistrer, Exporter,
    // Imprimer, Effacer and a new listing do nothing.
    bool writeUnderWay() const { return m_writing; }

    // A command asked while a listing runs would see a list half made under the status text of
    // the one before: it waits for the listing's end and then works on the whole list, after
    // those asked before it, and the progress says so meanwhile. Answers whether it is to wait.
    using Command = void (TPrincipalForm::*)();
    bool followsTheListing(Command command);
    void showListingProgress();

    bool m_writing = false;
    // The latest listing: its number, whether it still runs, the count its progress shows (none
    // in its first second) and the commands that are to follow its end, in the order asked.
    struct Listing
    {
        int number = 0;
        bool underWay = false;
        int shown = -1;
        std::vector<Command> then;
    } m_listing;
    TProgressPace::Clock m_progressClock;
    // Escape, which stops a listing as Effacer does while one runs, and does nothing otherwise.
    QShortcut *m_escapeStopsListing;
};
