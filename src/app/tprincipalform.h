#pragma once

#include "tmessagedialog.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class TEStatusBar;
class TGPanel;
class THHComp;
class TImage;
class TImageList;
class TListView;
class TmxListViewExport;
class TProposForm;
class TQuickReportRedure;
class TSaveDialog;
class TShellTreeView;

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
    TImage *Image17;
    TImage *Image6;
    TImage *Image1;
    TImage *Image8;
    TImage *Image2;
    TImage *Image3;
    TImage *Image4;
    TImage *Image10;
    TImage *Image5;
    TShellTreeView *ShellTreeView1;
    TListView *ListView1;
    TImageList *ImageList1;
    TEStatusBar *EStatusBar1;
    QLineEdit *EditREPERTOIRE;
    TmxListViewExport *mxListViewExport1;
    TSaveDialog *SaveDialogTXT;
    TSaveDialog *SaveDialogHTM;
    THHComp *HHComp1;
    // The printed list over this window's list and status bar, then the About dialog: both
    // made last, in that order, and owned by the window.
    TQuickReportRedure *QuickReportRedure;
    TProposForm *ProposForm;

    // Toolbar commands, from left to right.
    void Image17Click();
    void Image6Click();
    void Image1Click();
    void Image8Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Image10Click();
    void Image5Click();

    void ShellTreeView1DblClick();
    void SaveDialogTXTShow(TSaveDialog *dialog);
    void SaveDialogHTMShow(TSaveDialog *dialog);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolbar();
    void createFileList();
    void createSaveDialogs();
    void placeSaveDialog(TSaveDialog *dialog);
};
