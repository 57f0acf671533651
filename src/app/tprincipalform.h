#pragma once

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
struct SaveTarget;

// The main window: the toolbar band, the folder tree, the file list and the status bar.
class TPrincipalForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPrincipalForm(QWidget *parent = nullptr);
    ~TPrincipalForm() override;

    // The forms created after the main window, which its commands show or use.
    void setForms(TQuickReportRedure *report, TProposForm *about);

    // The confirmation dialog of the commands: a Confirmation message with Oui and Non,
    // centred on this window; answers the modal result, 6 for Oui.
    int ConfirmDlg(const QString &message);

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
    // Asks before a save replaces what stands under the name it writes.
    bool MayReplace(const SaveTarget &target);

    TQuickReportRedure *QuickReportRedure = nullptr;
    TProposForm *ProposForm = nullptr;
};
