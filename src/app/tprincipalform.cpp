#include "tprincipalform.h"

#include "exportfilenames.h"
#include "filelistoutputs.h"
#include "folderargument.h"
#include "folderscan.h"
#include "listingcolumns.h"
#include "listingtexts.h"
#include "runhandler.h"
#include "savecontent.h"
#include "t_estatusbar.h"
#include "tapplication.h"
#include "texportformat.h"
#include "tfiltreform.h"
#include "tfolderdrop.h"
#include "tgpanel.h"
#include "thhcomp.h"
#include "timagebutton.h"
#include "timagelist.h"
#include "tlistview.h"
#include "tlistviewmodel.h"
#include "tmessagedialog.h"
#include "tmxlistviewexport.h"
#include "tprintprogressbox.h"
#include "tproposform.h"
#include "tquickreportredure.h"
#include "tsavedialog.h"
#include "tsavetarget.h"
#include "tshelltreeview.h"
#include "twindowplace.h"
#include "twritejob.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QShortcut>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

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
const QString ToolbarName = QStringLiteral("Barre d'outils");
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

// Drawn over the status text while a write lasts more than a second.
const QString WriteProgress = QStringLiteral("Écriture en cours : %1 %…");
// Added to a listing's progress once commands wait for its end.
const QString CommandFollows = QStringLiteral(" %1 suivra.");
const QString CommandsFollow = QStringLiteral(" %1 et %2 suivront.");

// A type of a save dialog's list after its first, and the format Exporter writes for it.
struct ExportType
{
    const char *description;
    const char *pattern;
    TExportFormat format;
};

// Exporter's types after its HTML page, which stays the first and chosen.
const ExportType ExportTypes[] = {
    {" Tableur CSV (*.csv)", "*.csv", TExportFormat::Csv},
    {" Données JSON (*.json)", "*.json", TExportFormat::Json},
    {" Tableau Markdown (*.md)", "*.md", TExportFormat::Markdown},
};

struct SaveDialogSettings
{
    const char *name;
    void (TPrincipalForm::*onShow)(TSaveDialog *);
    const char *title;
    const char *filterDescription;
    const char *filterPattern;
    const char *defaultExt;
    const char *proposedExtension;
    const ExportType *moreTypes = nullptr; // listed after the first
    std::size_t moreTypeCount = 0;
};

const SaveDialogSettings SaveDialogTXTSettings
    = {"SaveDialogTXT", &TPrincipalForm::SaveDialogTXTShow, " Enregistrer la liste de fichiers ",
        " Fichiers Texte (*.TXT)", "*.txt", "*.txt", ".txt"};
const SaveDialogSettings SaveDialogHTMSettings
    = {"SaveDialogHTM", &TPrincipalForm::SaveDialogHTMShow, " Exporter la liste de fichiers ",
        " Fichiers HyperText Markup Language (*.HTML)", "*.html", "*.htm", ".html", ExportTypes,
        std::size(ExportTypes)};

// What a save dialog was given: the path, and the type chosen (0 for the first, k for the k-th
// of the settings' further types).
struct SaveChoice
{
    QString path;
    int type = 0;
};

// Opens a save dialog on the current folder, proposing the folder's name with the dialog's
// extension; answers the chosen path and type, nothing when the user cancelled. The dialog lives
// for this one showing: nothing of it reads or watches the disk once it is closed. It shows no
// places bar and asks before it replaces the file chosen.
std::optional<SaveChoice> AskFileName(
    TPrincipalForm *form, const SaveDialogSettings &settings, const QString &folder)
{
    TSaveDialog dialog(form);
    dialog.setObjectName(QString::fromLatin1(settings.name));
    dialog.OnShow
        = [form, onShow = settings.onShow](TSaveDialog *shown) { (form->*onShow)(shown); };
    dialog.setWindowTitle(QString::fromUtf8(settings.title));
    dialog.setFilterEntry(
        QString::fromUtf8(settings.filterDescription), QString::fromUtf8(settings.filterPattern));
    for (std::size_t type = 0; type < settings.moreTypeCount; ++type)
        dialog.addFilterEntry(QString::fromUtf8(settings.moreTypes[type].description),
            QString::fromUtf8(settings.moreTypes[type].pattern));
    dialog.setDefaultExt(QString::fromUtf8(settings.defaultExt));
    dialog.setInitialDir(folder);
    dialog.setFileName(ProposedFileName(folder, QString::fromUtf8(settings.proposedExtension)));
    if (!dialog.Execute())
        return std::nullopt;
    return SaveChoice {dialog.FileName(), dialog.filterIndex()};
}

// The format of Exporter's type chosen: the page first, then ExportTypes'.
TExportFormat ExportFormatOf(const SaveChoice &choice)
{
    const std::size_t further = std::size_t(choice.type - 1);
    return choice.type > 0 && further < std::size(ExportTypes) ? ExportTypes[further].format
                                                               : TExportFormat::Html;
}

// Takes a long task's progress off the status bar when the task ends, however it ends.
class ProgressShown
{
public:
    explicit ProgressShown(TEStatusBar *bar)
        : m_bar(bar)
    {
    }
    ~ProgressShown() { m_bar->setProgress(QString()); }
    Q_DISABLE_COPY(ProgressShown)

private:
    TEStatusBar *m_bar;
};

// A shortcut on while a task runs, as it was before once the task ends (a listing started
// during another's rounds of events ends first).
class EnabledMeanwhile
{
public:
    explicit EnabledMeanwhile(QShortcut *shortcut)
        : m_shortcut(shortcut)
        , m_was(shortcut->isEnabled())
    {
        m_shortcut->setEnabled(true);
    }
    ~EnabledMeanwhile() { m_shortcut->setEnabled(m_was); }
    Q_DISABLE_COPY(EnabledMeanwhile)

private:
    QShortcut *m_shortcut;
    bool m_was;
};

// The toolbar's caption of a command.
QString CaptionOf(void (TPrincipalForm::*handler)())
{
    for (const ToolbarCommand &command : Toolbar) {
        if (command.handler == handler)
            return QString::fromUtf8(command.caption);
    }
    return QString();
}

// What a listing's progress adds for the commands that wait for its end: " Copier suivra.",
// " Copier, Enregistrer et Imprimer suivront."
QString FollowingText(const std::vector<void (TPrincipalForm::*)()> &commands)
{
    QStringList captions;
    for (const auto command : commands)
        captions << CaptionOf(command);
    if (captions.size() < 2)
        return captions.isEmpty() ? QString() : CommandFollows.arg(captions.first());
    const QString last = captions.takeLast();
    return CommandsFollow.arg(captions.join(QStringLiteral(", ")), last);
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
    , HHComp1(new THHComp(this))
    , QuickReportRedure(new TQuickReportRedure(ListView1->Items(), EStatusBar1, this))
    , PrintClock(TPrintProgressBox::SteadyClock())
    , m_escapeStopsListing(new QShortcut(QKeySequence(Qt::Key_Escape), this))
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
    // Hidden too, so that a screen reader is not given it.
    EditREPERTOIRE->hide();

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
    mxListViewExport1->Options = FileListTextOptions;
    mxListViewExport1->MayReplace = [this](const TSaveTarget &target) {
        return MayReplace(target, mxListViewExport1->FileName);
    };
    mxListViewExport1->Runner
        = [this](const TContentProducer &content, const TWriteDelivery &delivery) {
              return writeOffThread(content, delivery);
          };
    takeDroppedFolders();
    HHComp1->setObjectName(QStringLiteral("HHComp1"));
    HHComp1->HelpFile = QStringLiteral("Listorama.chm");
    HHComp1->Loaded(this);

    // The folder tree's events.
    ConnectHandler(
        ShellTreeView1, &TShellTreeView::dblClick, this, &TPrincipalForm::ShellTreeView1DblClick);
    ConnectHandler(ShellTreeView1, &TShellTreeView::subfoldersListingAsked, this,
        &TPrincipalForm::ShellTreeView1ListSubfolders);
    ConnectHandler(ShellTreeView1, &TShellTreeView::filteredListingAsked, this,
        &TPrincipalForm::ShellTreeView1ListFiltered);

    // A listing stopped by Escape leaves what Effacer leaves.
    m_escapeStopsListing->setEnabled(false);
    ConnectHandler(
        m_escapeStopsListing, &QShortcut::activated, this, &TPrincipalForm::Image17Click);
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
    GPanel1->setAccessibleName(ToolbarName);
    ShellTreeView1->setAccessibleName(TreeName);
    ListView1->setAccessibleName(ListName);
    EStatusBar1->setAccessibleName(StatusBarName);
}

void TPrincipalForm::createFileList()
{
    ListView1->setObjectName(FileListName);
    ListView1->setGeometry(ListView1Rect);
    for (const TListColumn &column : FileListColumns)
        ListView1->addColumn(column);
    ListView1->Items()->setSmallImages(ImageList1);
}

void TPrincipalForm::takeDroppedFolders()
{
    // Listed once the drop is over: the source waits for its answer, and the listing or its
    // error box must not keep it waiting.
    const auto listLater = [this](const QByteArray &uri) {
        QMetaObject::invokeMethod(
            this, [this, uri] { RunHandler([&] { OpenFolder(uri); }); }, Qt::QueuedConnection);
    };
    new TFolderDrop(ShellTreeView1->viewport(), listLater);
    new TFolderDrop(ListView1->viewport(), listLater);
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

bool TPrincipalForm::writeOffThread(const TContentProducer &content, const TWriteDelivery &delivery)
{
    const QScopedValueRollback writing(m_writing, true);
    TListViewModel &rows = *ListView1->Items();
    // Every row reaches the view first, here: the write's thread only reads them.
    rows.publish();
    // Closing the window ends the program: the write is abandoned, the old file kept whole.
    const bool shown = isVisible();
    TWriteJob job(
        rows.count(), [this](int percent) { EStatusBar1->setProgress(WriteProgress.arg(percent)); },
        [this, shown] { return shown && !isVisible(); }, m_progressClock);
    const ProgressShown progressShown(EStatusBar1);
    return job.run(content, delivery);
}

void TPrincipalForm::Image17Click()
{
    if (writeUnderWay())
        return;
    StopListing(ListView1);
    ListView1->clear();
}

void TPrincipalForm::Image6Click()
{
    ListView1->refresh();
}

bool TPrincipalForm::followsTheListing(Command command)
{
    if (!m_listing.underWay)
        return false;
    // Asked twice, a command still follows once.
    if (std::find(m_listing.then.begin(), m_listing.then.end(), command) == m_listing.then.end())
        m_listing.then.push_back(command);
    if (m_listing.shown >= 0)
        showListingProgress();
    return true;
}

void TPrincipalForm::showListingProgress()
{
    EStatusBar1->setProgress(ListingProgressText(m_listing.shown) + FollowingText(m_listing.then));
}

void TPrincipalForm::Image1Click()
{
    if (writeUnderWay() || followsTheListing(&TPrincipalForm::Image1Click)
        || EditREPERTOIRE->text().isEmpty() || ConfirmDlg(CopyQuestion) != mrYes)
        return;
    mxListViewExport1->ExportType = xtClipboard;
    mxListViewExport1->Execute();
}

void TPrincipalForm::Image8Click()
{
    if (writeUnderWay() || followsTheListing(&TPrincipalForm::Image8Click))
        return;
    const QString folder = EditREPERTOIRE->text();
    if (folder.isEmpty())
        return;
    const std::optional<SaveChoice> chosen = AskFileName(this, SaveDialogTXTSettings, folder);
    if (!chosen)
        return;
    mxListViewExport1->FileName = chosen->path;
    mxListViewExport1->ExportType = xtTXT;
    mxListViewExport1->Execute();
}

void TPrincipalForm::Image2Click()
{
    if (writeUnderWay() || followsTheListing(&TPrincipalForm::Image2Click))
        return;
    const QString folder = EditREPERTOIRE->text();
    if (folder.isEmpty())
        return;
    const std::optional<SaveChoice> choice = AskFileName(this, SaveDialogHTMSettings, folder);
    if (!choice)
        return;
    const TExportFormat format = ExportFormatOf(*choice);
    const QString chosen = choice->path;
    SaveContent(
        ExportPath(format, chosen),
        ExportProducer(format, *ListView1->Items(), ListView1->objectName(), folder),
        [this, chosen](const TSaveTarget &target) { return MayReplace(target, chosen); },
        mxListViewExport1->Runner);
}

void TPrincipalForm::Image3Click()
{
    if (writeUnderWay() || followsTheListing(&TPrincipalForm::Image3Click)
        || EditREPERTOIRE->text().isEmpty())
        return;
    if (ConfirmDlg(PrintQuestion) != mrYes)
        return;
    const TPrintProgressBox progress(*QuickReportRedure, this, PrintClock);
    QuickReportRedure->Print();
}

TProposForm *TPrincipalForm::ProposForm()
{
    if (!m_proposForm)
        m_proposForm = new TProposForm(this);
    return m_proposForm;
}

void TPrincipalForm::Image4Click()
{
    ProposForm()->ShowModal();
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
    listFolder(ShellTreeView1->FolderPath(), ShellTreeView1->Path());
}

void TPrincipalForm::ShellTreeView1ListSubfolders()
{
    listFolder(ShellTreeView1->FolderPath(), ShellTreeView1->Path(), {true, {}});
}

void TPrincipalForm::ShellTreeView1ListFiltered()
{
    // A write under way would leave the choice made for nothing.
    if (writeUnderWay())
        return;
    // The folder is taken before the dialog opens: the node the menu was made on.
    const QByteArray folder = ShellTreeView1->FolderPath();
    const QString shown = ShellTreeView1->Path();
    TFiltreForm dialog(this);
    if (const std::optional<TListingChoice> choice = dialog.ShowModal())
        listFolder(folder, shown, *choice);
}

void TPrincipalForm::OpenFolder(const QByteArray &given, const TListingChoice &choice)
{
    const std::optional<QByteArray> folder = FolderArgument(given, WorkingFolder());
    const QString refusal = FolderOpenFailure(folder, given);
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    // The list is held still while a write runs: the tree too stays as it is.
    if (writeUnderWay())
        return;
    ShellTreeView1->selectNearestFolder(*folder);
    listFolder(*folder, FolderText(*folder), choice);
}

void TPrincipalForm::listFolder(
    const QByteArray &folder, const QString &shown, const TListingChoice &choice)
{
    if (writeUnderWay())
        return;
    // A command that waited for the listing before was for that one's list.
    const int number = m_listing.number + 1;
    m_listing = Listing();
    m_listing.number = number;
    m_listing.underWay = true;
    // The status text and the current folder name the folder read, whatever the tree shows
    // once the listing is done.
    EditREPERTOIRE->setText(shown);
    TScanFailures failures;
    const bool listed = [&] {
        // Past its first second the listing counts the files read over the status text, which
        // stays as it is until the listing ends; Escape stops it meanwhile.
        TProgressPace pace(m_progressClock);
        const ProgressShown progressShown(EStatusBar1);
        const auto progress = [this, &pace, number](int files) {
            if (number == m_listing.number && pace.due(files)) {
                m_listing.shown = files;
                showListingProgress();
            }
        };
        const EnabledMeanwhile escapeStops(m_escapeStopsListing);
        return ScanFolder(folder, ListView1, &failures, progress, choice);
    }();
    // A listing started meanwhile has ended this one, and is the latest.
    if (number != m_listing.number)
        return;
    m_listing.underWay = false;
    // A stopped listing takes the commands that waited for it along.
    const std::vector<Command> then = std::exchange(m_listing.then, {});
    if (!listed)
        return;
    EStatusBar1->setCaption(StatusText(shown, ListView1->Items()->count(), choice));
    EditREPERTOIRE->setText(shown);
    // "0 fichier(s)" alone would report a failure as success.
    const QString failure = ScanFailureText(shown, failures);
    if (then.empty()) {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        return;
    }
    // What could not be read is told before the commands work on what was; each command's
    // failure has its own box. A listing started from one of them takes the list from those
    // after it.
    if (!failure.isEmpty())
        TApplication::showErrorText(failure);
    for (const Command command : then) {
        if (number != m_listing.number)
            return;
        RunHandler([&] { (this->*command)(); });
    }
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
