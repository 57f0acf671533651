#include "tprincipalform.h"

#include "exportfilenames.h"
#include "folderscan.h"
#include "listingcolumns.h"
#include "listingtexts.h"
#include "listviewtohtml.h"
#include "runhandler.h"
#include "t_estatusbar.h"
#include "tgpanel.h"
#include "thhcomp.h"
#include "timagebutton.h"
#include "timagelist.h"
#include "tlistview.h"
#include "tlistviewmodel.h"
#include "tmessagedialog.h"
#include "tmxlistviewexport.h"
#include "tproposform.h"
#include "tquickreportredure.h"
#include "tsavedialog.h"
#include "tsavetarget.h"
#include "tshelltreeview.h"
#include "twindowplace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>

#include <stdexcept>

namespace {

// The window's fixed layout, in client pixels.
constexpr QSize ClientSize(794, 574);
constexpr QRect GPanel1Rect(0, 0, 794, 57);
constexpr QRect ShellTreeView1Rect(8, 62, 193, 487);
constexpr QRect ListView1Rect(208, 62, 579, 487);
constexpr QRect EStatusBar1Rect(0, 549, 794, 25);
constexpr QRect EditREPERTOIRERect(810, 20, 121, 21);
constexpr int PictureTop = 6;
constexpr int PictureSize = 32;
constexpr int CaptionTop = 37;
constexpr QSize CaptionSize(49, 17);
constexpr int CaptionOffset = 8; // a caption's left edge stands this far left of its picture's
constexpr QPoint SaveDialogOffset(150, 155);

const QString Caption = QStringLiteral(
    " LISTORAMA ( Version " LISTORAMA_VERSION " , logiciel libre de listage de dossiers )");

struct ToolbarCommand
{
    TImageButton *TPrincipalForm::*picture;
    const char *name;
    int left;
    const char *art;
    const char *caption;
    const char *description; // what a screen reader says the command does
    void (TPrincipalForm::*handler)();
};

const ToolbarCommand Toolbar[] = {
    {&TPrincipalForm::Image17, "Image17", 16, ":/art/effacer.svg", "Effacer",
        "Vide la liste des fichiers", &TPrincipalForm::Image17Click},
    {&TPrincipalForm::Image6, "Image6", 64, ":/art/rafraichir.svg", "Rafraîchir",
        "Redessine la liste des fichiers", &TPrincipalForm::Image6Click},
    {&TPrincipalForm::Image1, "Image1", 112, ":/art/copier.svg", "Copier",
        "Copie la liste dans le presse-papiers", &TPrincipalForm::Image1Click},
    {&TPrincipalForm::Image8, "Image8", 160, ":/art/enregistrer.svg", "Enregistrer",
        "Enregistre la liste dans un fichier texte", &TPrincipalForm::Image8Click},
    {&TPrincipalForm::Image2, "Image2", 208, ":/art/exporter.svg", "Exporter",
        "Exporte la liste en page HTML", &TPrincipalForm::Image2Click},
    {&TPrincipalForm::Image3, "Image3", 256, ":/art/imprimer.svg", "Imprimer",
        "Imprime la liste sur l'imprimante par défaut", &TPrincipalForm::Image3Click},
    {&TPrincipalForm::Image4, "Image4", 304, ":/art/apropos.svg", "A propos",
        "Affiche les informations sur LISTORAMA", &TPrincipalForm::Image4Click},
    {&TPrincipalForm::Image10, "Image10", 352, ":/art/aide.svg", "Aide",
        "Ouvre l'aide de LISTORAMA", &TPrincipalForm::Image10Click},
    {&TPrincipalForm::Image5, "Image5", 400, ":/art/quitter.svg", "Quitter", "Quitte LISTORAMA",
        &TPrincipalForm::Image5Click},
};

// The names a screen reader gives the three parts of the window.
const QString TreeName = QStringLiteral("Dossiers");
const QString ListName = QStringLiteral("Fichiers");
const QString StatusBarName = QStringLiteral("Barre d'état");

const QString QuitQuestion = QStringLiteral("Voulez-vous vraiment quitter le programme ?        ");
const QString PrintQuestion
    = QStringLiteral("Voulez-vous imprimer la liste de fichiers ?              ");
const QString CopyQuestion
    = QStringLiteral("Copier la liste vers le presse papiers ?              ");
// Asked where the save dialog has not asked: about a file other than the one chosen, or about
// where the link under the name leads.
const QString ReplaceQuestion
    = QStringLiteral("Le fichier « %1 » existe déjà. Voulez-vous le remplacer ?");
const QString LinkQuestion
    = QStringLiteral("« %1 » est un lien vers « %2 ». Voulez-vous remplacer « %2 » ?");

struct SaveDialogSettings
{
    const char *title;
    const char *filterDescription;
    const char *filterPattern;
    const char *defaultExt;
    const char *proposedExtension;
};

const SaveDialogSettings SaveDialogTXTSettings
    = {" Enregistrer la liste de fichiers ", " Fichiers Texte (*.TXT)", "*.txt", "*.txt", ".txt"};
const SaveDialogSettings SaveDialogHTMSettings = {" Exporter la liste de fichiers ",
    " Fichiers HyperText Markup Language (*.HTML)", "*.html", "*.htm", ".html"};

// The dialogs show no places bar and ask before they replace the file chosen.
void ApplySettings(TSaveDialog *dialog, const SaveDialogSettings &settings)
{
    dialog->setWindowTitle(QString::fromUtf8(settings.title));
    dialog->setFilterEntry(
        QString::fromUtf8(settings.filterDescription), QString::fromUtf8(settings.filterPattern));
    dialog->setDefaultExt(QString::fromUtf8(settings.defaultExt));
}

// Opens a save dialog on the current folder, proposing the folder's name with the dialog's
// extension; answers the chosen path, empty when the user cancelled.
QString AskFileName(TSaveDialog *dialog, const SaveDialogSettings &settings, const QString &folder)
{
    dialog->setInitialDir(folder);
    dialog->setFileName(ProposedFileName(folder, QString::fromUtf8(settings.proposedExtension)));
    return dialog->Execute() ? dialog->FileName() : QString();
}

// Ends the event loop once the current event has been handled. Not quit(), which first asks
// every window to close and gives up when one of them refuses.
void EndProgram()
{
    QCoreApplication::exit(0);
}

} // namespace

TPrincipalForm::TPrincipalForm(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , GPanel1(new TGPanel(this))
    , ShellTreeView1(new TShellTreeView(this))
    , ListView1(new TListView(this))
    , ImageList1(new TImageList)
    , EStatusBar1(new TEStatusBar(this))
    , EditREPERTOIRE(new QLineEdit(GPanel1))
    , mxListViewExport1(new TmxListViewExport(this))
    , SaveDialogTXT(new TSaveDialog(this))
    , SaveDialogHTM(new TSaveDialog(this))
    , HHComp1(new THHComp(this))
    , QuickReportRedure(new TQuickReportRedure(ListView1->Items(), EStatusBar1, this))
    , ProposForm(new TProposForm(this))
{
    setObjectName(QStringLiteral("PrincipalForm"));
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QStringLiteral(":/art/listorama.svg")));
    setFixedSize(ClientSize);

    GPanel1->setObjectName(QStringLiteral("GPanel1"));
    GPanel1->setGeometry(GPanel1Rect);
    createToolbar();

    // The current folder is state only: it lies beyond the band's right edge, never seen.
    EditREPERTOIRE->setObjectName(QStringLiteral("EditREPERTOIRE"));
    EditREPERTOIRE->setGeometry(EditREPERTOIRERect);
    EditREPERTOIRE->setReadOnly(true);
    EditREPERTOIRE->setFocusPolicy(Qt::NoFocus);

    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setGeometry(ShellTreeView1Rect);
    createFileList();
    EStatusBar1->setObjectName(QStringLiteral("EStatusBar1"));
    EStatusBar1->setGeometry(EStatusBar1Rect);
    nameForScreenReaders();
    setKeyboardOrder();

    mxListViewExport1->setObjectName(QStringLiteral("mxListViewExport1"));
    mxListViewExport1->ListView = ListView1->Items();
    mxListViewExport1->Selection = ListView1->selectionModel();
    mxListViewExport1->Options = xoFooterLine | xoHeaderLine | xoShowHeader | xoUseAlignments;
    mxListViewExport1->MayReplace = [this](const TSaveTarget &target) {
        return MayReplace(target, mxListViewExport1->FileName);
    };
    createSaveDialogs();
    HHComp1->setObjectName(QStringLiteral("HHComp1"));
    HHComp1->HelpFile = QStringLiteral("Listorama.chm");
    HHComp1->Loaded(this);

    // The folder tree's one event.
    ConnectHandler(
        ShellTreeView1, &TShellTreeView::dblClick, this, &TPrincipalForm::ShellTreeView1DblClick);
}

TPrincipalForm::~TPrincipalForm()
{
    // The list outlives this body (children go in QWidget's destructor) and may still lay out
    // its rows as the window closes: it must no longer reach the icons.
    ListView1->Items()->setSmallImages(nullptr);
    delete ImageList1;
}

void TPrincipalForm::createToolbar()
{
    for (const ToolbarCommand &command : Toolbar) {
        auto *button = new TImageButton(GPanel1);
        button->setObjectName(QString::fromLatin1(command.name));
        button->setBoxes(QRect(command.left, PictureTop, PictureSize, PictureSize),
            QRect(QPoint(command.left - CaptionOffset, CaptionTop), CaptionSize));
        button->setPicture(QString::fromLatin1(command.art));
        button->setText(QString::fromUtf8(command.caption));
        button->setAccessibleDescription(QString::fromUtf8(command.description));
        this->*command.picture = button;
        ConnectHandler(button, &TImageButton::clicked, this, command.handler);
    }
}

void TPrincipalForm::setKeyboardOrder()
{
    // Tab goes from the tree to the list, then along the toolbar, then back to the tree.
    QWidget *previous = ListView1;
    QWidget::setTabOrder(ShellTreeView1, ListView1);
    for (const ToolbarCommand &command : Toolbar) {
        QWidget::setTabOrder(previous, this->*command.picture);
        previous = this->*command.picture;
    }
    ShellTreeView1->setFocus();
}

void TPrincipalForm::nameForScreenReaders()
{
    ShellTreeView1->setAccessibleName(TreeName);
    ListView1->setAccessibleName(ListName);
    EStatusBar1->setAccessibleName(StatusBarName);
}

void TPrincipalForm::createFileList()
{
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(ListView1Rect);
    for (const TListColumn &column : FileListColumns)
        ListView1->addColumn(column);
    ListView1->Items()->setSmallImages(ImageList1);
}

void TPrincipalForm::createSaveDialogs()
{
    SaveDialogTXT->setObjectName(QStringLiteral("SaveDialogTXT"));
    SaveDialogTXT->OnShow = [this](TSaveDialog *dialog) { SaveDialogTXTShow(dialog); };
    ApplySettings(SaveDialogTXT, SaveDialogTXTSettings);
    SaveDialogHTM->setObjectName(QStringLiteral("SaveDialogHTM"));
    SaveDialogHTM->OnShow = [this](TSaveDialog *dialog) { SaveDialogHTMShow(dialog); };
    ApplySettings(SaveDialogHTM, SaveDialogHTMSettings);
}

TModalResult TPrincipalForm::ConfirmDlg(const QString &message)
{
    TMessageDialog dialog(message, this);
    return dialog.run();
}

bool TPrincipalForm::MayReplace(const TSaveTarget &target, const QString &chosen)
{
    // The dialog has asked about the file it was given; a link, or another file than the
    // one chosen, is asked about here.
    if (target.kind == TSaveTarget::Kind::LinkToFile)
        return ConfirmDlg(LinkQuestion.arg(target.name(), target.leadsTo)) == mrYes;
    if (target.named == chosen)
        return true;
    return ConfirmDlg(ReplaceQuestion.arg(target.name())) == mrYes;
}

void TPrincipalForm::Image17Click()
{
    ListView1->clear();
}

void TPrincipalForm::Image6Click()
{
    ListView1->refresh();
}

void TPrincipalForm::Image1Click()
{
    if (EditREPERTOIRE->text().isEmpty() || ConfirmDlg(CopyQuestion) != mrYes)
        return;
    mxListViewExport1->ExportType = xtClipboard;
    mxListViewExport1->Execute();
}

void TPrincipalForm::Image8Click()
{
    const QString folder = EditREPERTOIRE->text();
    if (folder.isEmpty())
        return;
    const QString chosen = AskFileName(SaveDialogTXT, SaveDialogTXTSettings, folder);
    if (chosen.isEmpty())
        return;
    mxListViewExport1->FileName = chosen;
    mxListViewExport1->ExportType = xtTXT;
    mxListViewExport1->Execute();
}

void TPrincipalForm::Image2Click()
{
    const QString folder = EditREPERTOIRE->text();
    if (folder.isEmpty())
        return;
    const QString chosen = AskFileName(SaveDialogHTM, SaveDialogHTMSettings, folder);
    if (!chosen.isEmpty())
        ListViewToHTML(*ListView1->Items(), ListView1->objectName(), chosen,
            [this, chosen](const TSaveTarget &target) { return MayReplace(target, chosen); });
}

void TPrincipalForm::Image3Click()
{
    if (EditREPERTOIRE->text().isEmpty())
        return;
    if (ConfirmDlg(PrintQuestion) == mrYes)
        QuickReportRedure->Print();
}

void TPrincipalForm::Image4Click()
{
    ProposForm->ShowModal();
}

void TPrincipalForm::Image10Click()
{
    HHComp1->DisplayIndex();
}

void TPrincipalForm::Image5Click()
{
    if (ConfirmDlg(QuitQuestion) == mrYes)
        EndProgram();
}

void TPrincipalForm::ShellTreeView1DblClick()
{
    // The status text and the current folder name the folder read, whatever the tree shows
    // once the listing is done.
    const QString folder = ShellTreeView1->Path();
    EditREPERTOIRE->setText(folder);
    TScanFailures failures;
    if (!ScanFolder(ShellTreeView1->FolderPath(), ListView1, &failures))
        return;
    EStatusBar1->setCaption(StatusText(folder, ListView1->Items()->count()));
    EditREPERTOIRE->setText(folder);
    // "0 fichier(s)" alone would report a failure as success.
    const QString failure = ScanFailureText(folder, failures);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

void TPrincipalForm::SaveDialogTXTShow(TSaveDialog *dialog)
{
    placeSaveDialog(dialog);
}

void TPrincipalForm::SaveDialogHTMShow(TSaveDialog *dialog)
{
    placeSaveDialog(dialog);
}

void TPrincipalForm::placeSaveDialog(TSaveDialog *dialog)
{
    TWindowPlace::MoveOuterTo(dialog, TWindowPlace::OuterRect(this).topLeft() + SaveDialogOffset);
}

void TPrincipalForm::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program at once, whatever other windows are open.
    event->accept();
    EndProgram();
}
