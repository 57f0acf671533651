/*
 * Lets the user pick a folder, a file type and a name, and turns them into one full path. The
 * setters and open() keep the folder, the filters and the suffix; read() hands folder and patterns
 * to the model, but only once the dialog is visible and has a filter, so showEvent() starts the
 * first reading. Clicks in the list either open a folder or put a name in the field. accept()
 * checks that name and stores the result in m_chosen, which FileName() returns from then on.
 */
#include "tsavedialog.h"

#include "displayname.h"
#include "errorcause.h"
#include "execmodal.h"
#include "runhandler.h"
#include "tsavedialogmodel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Qt's own texts of its file dialog, which qtbase_fr gives in French.
QString QtText(const char *text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

// A path or name as the file list shows names.
QString Shown(const QString &path)
{
    return DisplayName(QFile::encodeName(path));
}

QStringList Patterns(const QString &pattern)
{
    // A run of blanks and semicolons counts as one separator: "*.txt; *.log" gives "*.txt" and
    // "*.log".
    return pattern.split(QRegularExpression(QStringLiteral("[ ;]+")), Qt::SkipEmptyParts);
}

// A name typed without any extension gets the dialog's, as in Qt's dialog.
QString WithSuffix(const QString &path, const QString &suffix)
{
    // A dot anywhere in the file name counts as an extension, so "notes.v2" and ".profile" stay as
    // they are. Dots in the folders do not count: "/a.b/notes" with "txt" gives "/a.b/notes.txt".
    if (suffix.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + suffix;
}

// The name with its extension, if it has one, replaced by that one.
QString ReplaceSuffix(const QString &name, const QString &suffix)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 marks a hidden name, not an extension. For "report.txt" and "csv" the
    // dot is at 6, so the first 7 characters are kept and "report.csv" results.
    if (dot <= 0 || suffix.isEmpty())
        return name;
    return name.left(dot + 1) + suffix;
}

QString ParentOf(const QString &folder)
{
    // The parent of "/" is "/" again, which is what ends the loop in showFolderAndParents().
    return QFileInfo(folder).path();
}

} // namespace

TSaveDialog::TSaveDialog(QWidget *parent)
    : QDialog(parent)
    , m_model(new TSaveDialogModel(this))
{
    setWindowTitle(QtText("Save As"));
    setSizeGripEnabled(true);
    // The widgets must exist first: showFolderAndParents() fills m_lookIn, which build() creates.
    build();
    m_folder = SaveDialogFolder(QString());
    showFolderAndParents();
}

TSaveDialog::~TSaveDialog() = default;

void TSaveDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildFolderBar());
    buildList();
    layout->addWidget(m_view, 1);
    layout->addLayout(buildNameFields());
    m_name->setFocus();
    resize(720, 440);
}

QLayout *TSaveDialog::buildFolderBar()
{
    auto *bar = new QHBoxLayout;
    m_lookIn = new QComboBox(this);
    m_lookIn->setObjectName(QStringLiteral("lookInCombo"));
    m_lookIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *label = new QLabel(QtText("Look in:"), this);
    label->setBuddy(m_lookIn);
    // activated comes only from a choice by the user. A signal that also fires on changes by code
    // would call open() again each time showFolderAndParents() refills the list.
    connect(m_lookIn, &QComboBox::activated, this,
        [this](int index) { open(m_lookIn->itemData(index).toString()); });

    auto *parentButton = new QToolButton(this);
    parentButton->setObjectName(QStringLiteral("toParentButton"));
    parentButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    parentButton->setToolTip(QtText("Parent Directory"));
    parentButton->setAccessibleName(QtText("Parent Directory"));
    connect(parentButton, &QToolButton::clicked, this, [this] { open(ParentOf(m_folder)); });

    auto *newFolderButton = new QToolButton(this);
    newFolderButton->setObjectName(QStringLiteral("newFolderButton"));
    newFolderButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    newFolderButton->setToolTip(QtText("Create New Folder"));
    newFolderButton->setAccessibleName(QtText("Create New Folder"));
    // makeFolder() throws when it fails, and Qt does not support exceptions leaving a slot, so the
    // call goes through RunHandler.
    connect(newFolderButton, &QToolButton::clicked, this,
        [this] { RunHandler([this] { makeFolder(); }); });

    bar->addWidget(label);
    bar->addWidget(m_lookIn, 1);
    bar->addWidget(parentButton);
    bar->addWidget(newFolderButton);
    return bar;
}

void TSaveDialog::buildList()
{
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("treeView"));
    m_view->setAccessibleName(QtText("Files"));
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double clicks stay free for openRow(). The model's flags further limit editing to the folder
    // made last.
    m_view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // The indicator is set before sorting is enabled, because enabling it sorts at once by
    // whatever the header indicates.
    m_view->header()->setSortIndicator(TSaveDialogModel::NameColumn, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(TSaveDialogModel::NameColumn, QHeaderView::Stretch);
    connect(m_view, &QTreeView::doubleClicked, this, &TSaveDialog::openRow);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &TSaveDialog::takeRowName);
    connect(m_model, &TSaveDialogModel::typeNamesChanged, this, &TSaveDialog::sizeColumns);
    sizeColumns();
}

QLayout *TSaveDialog::buildNameFields()
{
    auto *fields = new QGridLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    auto *completer = new QCompleter(m_model, this);
    completer->setCompletionColumn(TSaveDialogModel::NameColumn);
    // Completion uses the edit text, which is the decoded file name, and not the display text,
    // which may differ from it and then would not lead to the file.
    completer->setCompletionRole(Qt::EditRole);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_name->setCompleter(completer);
    auto *nameLabel = new QLabel(QtText("File &name:"), this);
    nameLabel->setBuddy(m_name);

    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("fileTypeCombo"));
    m_types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *typeLabel = new QLabel(QtText("Files of type:"), this);
    typeLabel->setBuddy(m_types);
    connect(m_types, &QComboBox::activated, this, &TSaveDialog::chooseFilter);

    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QPushButton *save = buttons->addButton(QtText("&Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Enter in the name field presses this button and so reaches accept().
    save->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSaveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSaveDialog::reject);

    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(typeLabel, 1, 0);
    fields->addWidget(m_types, 1, 1);
    fields->addWidget(buttons, 0, 2, 2, 1);
    return fields;
}

void TSaveDialog::setFilterEntry(const QString &description, const QString &pattern)
{
    // The two lists are cleared together because an index in m_types is also the index in
    // m_filters. Clearing the combo box does not emit activated, so chooseFilter() is not run.
    m_filters.clear();
    m_types->clear();
    addFilterEntry(description, pattern);
}

void TSaveDialog::addFilterEntry(const QString &description, const QString &pattern)
{
    m_filters.push_back({description, Patterns(pattern)});
    m_types->addItem(description);
    // The combo box selects its first entry by itself, so only that one changes what is listed;
    // later entries wait until they are chosen.
    if (m_filters.size() == 1)
        read();
}

void TSaveDialog::setDefaultExt(const QString &extension)
{
    m_suffix = DefaultSuffix(extension);
}

void TSaveDialog::setInitialDir(const QString &folder)
{
    // Before the dialog is shown this only sets the folder and its parents, since read() then
    // returns at once.
    open(SaveDialogFolder(folder));
}

void TSaveDialog::setFileName(const QString &name)
{
    m_name->setText(name);
}

QString TSaveDialog::FileName() const
{
    if (!m_chosen.isEmpty())
        return m_chosen;
    // An absolute name in the field is returned as it is, without the folder in front.
    return QDir(m_folder).filePath(m_name->text());
}

QStringList TSaveDialog::filters() const
{
    QStringList descriptions;
    for (const Filter &filter : m_filters)
        descriptions << filter.description;
    return descriptions;
}

int TSaveDialog::filterIndex() const
{
    return m_types->currentIndex();
}

const QAbstractItemModel *TSaveDialog::entries() const
{
    return m_model;
}

bool TSaveDialog::isReading() const
{
    return m_model->isReading();
}

bool TSaveDialog::Execute()
{
    // Without this, a cancelled second showing would leave FileName() at the earlier choice.
    m_chosen.clear();
    return ExecModal(*this) == QDialog::Accepted;
}

void TSaveDialog::accept()
{
    // Enter on a folder of the list opens it; Enter anywhere else saves under the name.
    const QModelIndex current = m_view->currentIndex();
    if (m_view->hasFocus() && current.isValid() && m_model->isFolder(current.row())) {
        openRow(current);
        return;
    }
    const QString typed = m_name->text();
    if (typed.isEmpty())
        return;
    // An absolute text ignores the open folder, and ".." is resolved here: "../b" typed in
    // "/srv/a" gives "/srv/b".
    const QString path = QDir::cleanPath(QDir(m_folder).absoluteFilePath(typed));
    // Naming a folder goes there instead of saving. This is tested before the suffix is added, or
    // an existing folder "sub" would be taken for a file "sub.txt".
    if (QFileInfo(path).isDir()) {
        open(path);
        m_name->clear();
        return;
    }
    const QFileInfo chosen(WithSuffix(path, m_suffix));
    // Only the file may be new; its folder has to exist already. The dialog stays open with the
    // name untouched so that it can be corrected.
    if (!QFileInfo(chosen.path()).isDir()) {
        QMessageBox::warning(this, windowTitle(),
            QtText("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                .arg(Shown(chosen.path())));
        return;
    }
    // The program itself asks where a link leads, dangling or not, and refuses what it may not
    // replace (a protected file, a folder, a FIFO, a device): a question first would be for
    // nothing.
    if (!chosen.isSymLink() && chosen.isFile() && chosen.isWritable()
        && !mayReplace(chosen.fileName()))
        return;
    // Stored before the base class accepts, since that emits signals whose receivers may already
    // ask FileName().
    m_chosen = chosen.filePath();
    QDialog::accept();
}

bool TSaveDialog::mayReplace(const QString &name)
{
    // No is the default and also what Escape or closing the box returns, so only a deliberate Yes
    // replaces the file.
    return QMessageBox::warning(this, windowTitle(),
               QtText("%1 already exists.\nDo you want to replace it?").arg(Shown(name)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void TSaveDialog::showEvent(QShowEvent *event)
{
    // By now isVisible() is true, so read() goes ahead. OnShow runs last, and a folder or filter
    // it sets is therefore read at once.
    QDialog::showEvent(event);
    read();
    if (OnShow)
        RunHandler([this] { OnShow(this); });
}

void TSaveDialog::open(const QString &folder)
{
    m_folder = folder;
    showFolderAndParents();
    read();
}

void TSaveDialog::read()
{
    // A hidden dialog reads nothing.
    if (!isVisible() || m_filters.empty())
        return;
    // Without a current entry the index is -1, and the first filter is used.
    const int chosen = std::max(0, m_types->currentIndex());
    m_model->read(m_folder, m_filters[std::size_t(chosen)].patterns);
}

void TSaveDialog::showFolderAndParents()
{
    // The folder and each of its parents, then the places that are not among them.
    m_lookIn->clear();
    QStringList folders;
    // "/srv/data/in" gives itself, "/srv/data", "/srv" and "/"; the parent of "/" is already in
    // the list and stops the loop. Of the places below, only the home folder is then still to be
    // added.
    for (QString folder = m_folder; !folders.contains(folder); folder = ParentOf(folder))
        folders << folder;
    for (const QString &place : {QDir::homePath(), QDir::rootPath()}) {
        if (!folders.contains(place))
            folders << place;
    }
    for (const QString &folder : folders)
        m_lookIn->addItem(Shown(folder), folder);
    m_lookIn->setCurrentIndex(0);
}

void TSaveDialog::chooseFilter(int index)
{
    const QStringList &patterns = m_filters[std::size_t(index)].patterns;
    // Only the first pattern counts: "*.csv *.txt" gives "csv", and a typed "report.txt" becomes
    // "report.csv". With no suffix the name is left alone, and a name without an extension gets it
    // in accept().
    m_suffix = patterns.isEmpty() ? QString() : DefaultSuffix(patterns.first());
    m_name->setText(ReplaceSuffix(m_name->text(), m_suffix));
    read();
}

void TSaveDialog::makeFolder()
{
    // "Nouveau dossier", else the first "Nouveau dossier N" free, as Qt names them.
    const QString base = QtText("New Folder");
    QString name = base;
    QByteArray path = QFile::encodeName(QDir(m_folder).filePath(name));
    // mkdir() both tests and takes the name in one step, so no other program can slip in between a
    // check and the creation. errno is read straight after the call, before anything else can
    // change it.
    int made = mkdir(path.constData(), 0777) == 0 ? 0 : errno;
    // Only a name already taken leads to the next number; any other error, such as a missing
    // permission, ends the loop and is thrown below. After 999 numbers the "exists" error itself
    // is thrown.
    for (int number = 1; made == EEXIST && number < 1000; ++number) {
        name = QStringLiteral("%1 %2").arg(base).arg(number);
        path = QFile::encodeName(QDir(m_folder).filePath(name));
        made = mkdir(path.constData(), 0777) == 0 ? 0 : errno;
    }
    if (made != 0)
        throw std::runtime_error(ErrorCause(made).toStdString());
    // addFolder() makes this row the editable one, so it has to come before edit(), which opens
    // the name for typing. Making the row current leaves the name field alone, because
    // takeRowName() skips folders.
    const QModelIndex index = m_model->addFolder(QFile::encodeName(name));
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    m_view->setFocus();
    m_view->edit(index);
}

QString TSaveDialog::rowPath(int row) const
{
    return QDir(m_folder).filePath(m_model->fileName(row));
}

void TSaveDialog::openRow(const QModelIndex &index)
{
    // A name no path in text leads to is shown, never opened nor taken.
    if (!index.isValid() || !m_model->isReachable(index.row()))
        return;
    if (m_model->isFolder(index.row()))
        open(rowPath(index.row()));
    else
        accept();
}

void TSaveDialog::takeRowName(const QModelIndex &index)
{
    // Moving over folders leaves a name already typed in place, so the user can browse without
    // losing it.
    if (index.isValid() && !m_model->isFolder(index.row()) && m_model->isReachable(index.row()))
        m_name->setText(m_model->fileName(index.row()));
}

void TSaveDialog::sizeColumns()
{
    // Size, type and date read whole; the name takes the rest.
    const QFontMetrics metrics = m_view->header()->fontMetrics();
    const int margin
        = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + metrics.averageCharWidth() * 2;
    const auto widest = [&](const QStringList &texts, int column) {
        // Starting from the caption keeps the header readable even when the texts below it are
        // shorter.
        int width
            = metrics.horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString());
        for (const QString &text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width + margin;
    };
    const QLocale locale;
    // 1023 << 30 bytes is 1023 GiB, the last whole number before the unit changes, and so a size
    // with four digits before the decimals.
    m_view->header()->resizeSection(TSaveDialogModel::SizeColumn,
        widest({locale.formattedDataSize(qint64(1023) << 30)}, TSaveDialogModel::SizeColumn));
    QStringList types = m_model->typeNames();
    // The model keeps the folders' type text apart from typeNames(), so it is added for measuring.
    types << QtText("Folder");
    // A long type name may take at most a third of the dialog, 240 of 720 pixels, so that the name
    // column keeps its room.
    m_view->header()->resizeSection(TSaveDialogModel::TypeColumn,
        std::min(widest(types, TSaveDialogModel::TypeColumn), width() / 3));
    // Day, month, hour and minute all have two digits here, so formats that drop leading zeros are
    // measured at full length.
    const QDateTime late(QDate(2000, 12, 28), QTime(23, 58));
    m_view->header()->resizeSection(TSaveDialogModel::DateColumn,
        widest({locale.toString(late, QLocale::ShortFormat)}, TSaveDialogModel::DateColumn));
}

namespace {

// Given a name that is no folder, Qt opens its computer view (Enter then saves at the root)
// or the working folder: places the user never chose.
QString NearestFolder(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return QDir::rootPath();
    QString folder = QDir::cleanPath(path);
    // Climbs until a folder exists: if "/home/u" is missing, "/home" is tried next. "/" is a
    // folder, so the loop ends there at the latest.
    while (!QFileInfo(folder).isDir())
        folder = QFileInfo(folder).path();
    return folder;
}

} // namespace

QString SaveDialogFolder(const QString &folder)
{
    // A relative text is refused even if such a folder exists, because its meaning would depend on
    // the working directory.
    if (QDir::isAbsolutePath(folder) && !folder.contains(QChar::ReplacementCharacter)
        && QFileInfo(folder).isDir())
        return folder;
    return NearestFolder(QDir::homePath());
}

QString DefaultSuffix(const QString &extension)
{
    QString suffix = extension;
    // At most one star and then one dot are removed, in that order, so "*.tar.gz" gives "tar.gz"
    // and a plain "txt" stays unchanged.
    if (suffix.startsWith(QLatin1Char('*')))
        suffix.remove(0, 1);
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    return suffix;
}
