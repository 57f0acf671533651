#pragma once

#include "tmessagedialog.h"

#include <QWidget>

class QLineEdit;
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
    // The printed list over this window's list and status bar, then the About dialog: both
    // made last, in that order, and owned by the window.
    TQuickReportRedure *QuickReportRedure;
    TProposForm *ProposForm;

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
    // The save dialogs, SaveDialogTXT and SaveDialogHTM, made by Enregistrer and Exporter for
    // one showing, place themselves over the window as they open.
    void SaveDialogTXTShow(TSaveDialog *dialog);
    void SaveDialogHTMShow(TSaveDialog *dialog);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolbar();
    void setKeyboardOrder();
    void nameForScreenReaders();
    void createFileList();
    void placeSaveDialog(TSaveDialog *dialog);
    // Asks, where the save dialog has not, before a save replaces what stands under the name
    // it writes: a link's target, or a file other than the one chosen.
    bool MayReplace(const TSaveTarget &target, const QString &chosen);
};
