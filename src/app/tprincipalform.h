#pragma once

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
    void setKeyboardOrder();
    void nameForScreenReaders();
    void createFileList();
    void createSaveDialogs();
    void placeSaveDialog(TSaveDialog *dialog);

    TQuickReportRedure *QuickReportRedure = nullptr;
    TProposForm *ProposForm = nullptr;
};
