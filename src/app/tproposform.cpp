/*
 * Builds the About dialog in its constructor, from fixed texts, pixel boxes and fonts kept as
 * constants. Small helpers make the labels, links, pictures and fader as children of the dialog,
 * which Qt deletes with it. The order in which they are made matters, because overlapping children
 * stack in that order. Showing the dialog only places it and runs it modally, so nothing is
 * rebuilt between openings. A context menu request follows a separate path that ends in closing
 * the dialog.
 */
#include "tproposform.h"

#include "execmodal.h"
#include "runhandler.h"
#include "tasurllabel.h"
#include "timage.h"
#include "ttextfader.h"
#include "twindowplace.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QStyle>

namespace {

// The author's texts, in this one place.
const QString AuthorName = QStringLiteral("Collectif LISTORAMA");
const QString AuthorProfession = QStringLiteral("Logiciels libres pour le poste de travail");
const QString AuthorMail = QStringLiteral("listorama@example.org");
const QString AuthorWeb = QStringLiteral("https://www.example.org");
const QStringList AuthorLines = {
    QStringLiteral("LISTORAMA dresse la liste des fichiers d'un dossier."),
    QStringLiteral("Imprimez-la, copiez-la ou enregistrez-la en texte."),
    QStringLiteral("Exportez-la aussi en page HTML d'un seul tableau."),
    QStringLiteral("Le Collectif LISTORAMA écrit des logiciels libres"),
    QStringLiteral("pour les postes de travail Linux."),
    QStringLiteral("LISTORAMA est libre : partagez-le sans réserve."),
    QStringLiteral("Vos remarques et suggestions sont les bienvenues :"),
    QStringLiteral("écrivez-nous, ou passez sur notre site Web."),
    QStringLiteral("Merci d'utiliser LISTORAMA !"),
};

const QString Caption = QStringLiteral(" A propos");
// The boxes below are centred by their numbers against this width: 56 + 289 + 56 = 401 for the
// wide labels, 26 + 349 + 26 = 401 for the fader. Changing it alone puts them off centre.
constexpr int ClientWidth = 401;
// The form is laid out 235 pixels tall, its caption bar included.
constexpr int DesignedHeight = 235;

constexpr QRect Image2Rect(122, 40, 157, 103);
constexpr QRect Label2Rect(56, 116, 289, 22);
// Only a corner is given, unlike the boxes around it: the label's size comes from its text and
// font.
constexpr QPoint Label1Place(74, 184);
constexpr QRect AsUrlLabel2Rect(135, 184, 200, 18);
constexpr QRect AsUrlLabel3Rect(143, 164, 206, 18);
constexpr QPoint Label4Place(60, 164);
constexpr QRect Label5Rect(56, 92, 289, 22);
constexpr QRect Label6Rect(56, 70, 289, 22);
constexpr QRect TextFader1Rect(26, 136, 349, 25);
// The negative top puts the logo's first 12 pixels above the client area, where they are clipped.
// Its box ends at 87, over the start of Label6 at 70.
constexpr QRect Image1Rect(69, -12, 263, 99);

const QString Label1Text = QStringLiteral("E mail :");
const QString Label4Text = QStringLiteral("Site Web :");
const QString Label6Text = QStringLiteral("Logiciel développé par le");
const QString MailScheme = QStringLiteral("mailto:");
const QString LogoName = QStringLiteral("LISTORAMA");

const QColor Maroon(0x80, 0x00, 0x00);
const QColor Navy(0x00, 0x00, 0x80);

constexpr int FaderLineDelay = 1250;
constexpr int FaderFadeDelay = 30;
constexpr int FaderFadeStep = 4;
constexpr int FaderRepeatCount = 0;

// Character heights in pixels, as the form gives its fonts.
QFont Arial(int pixels, bool bold = false, bool underline = false)
{
    // A size in pixels, unlike one in points, does not grow with the screen's resolution setting,
    // so the texts keep fitting boxes that are given in pixels too.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

TImage *NewPicture(const char *name, const QRect &box, const char *art, QWidget *parent)
{
    auto *picture = new TImage(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setGeometry(box);
    picture->setPicture(QString::fromLatin1(art));
    return picture;
}

} // namespace

TProposForm::TProposForm(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("ProposForm"));
    setWindowTitle(Caption);
    // The designed height counts the caption bar, but setFixedSize takes the client area alone.
    // With a bar of 25 pixels, 235 - 25 leaves 210, and the lowest link ends at 184 + 18 = 202.
    setFixedSize(ClientWidth, DesignedHeight - style()->pixelMetric(QStyle::PM_TitleBarHeight));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    // Created from the bottom of the drawing order up: each is drawn over those before it.
    Image2 = NewPicture("Image2", Image2Rect, ":/art/apropos-dossier.svg", this);
    Label2 = newLabel("Label2", AuthorProfession, Arial(16));
    Label2->setGeometry(Label2Rect);
    Label1 = newLabel("Label1", Label1Text, Arial(16, true));
    Label1->move(Label1Place);
    // Must follow the text and the font, both set by newLabel, since the size is computed from
    // them.
    Label1->adjustSize();
    // The mail link shows the bare address and opens it with the scheme in front; the web link
    // below uses one text for both.
    AsUrlLabel2 = newLink("AsUrlLabel2", AsUrlLabel2Rect, AuthorMail, MailScheme + AuthorMail);
    AsUrlLabel2->HoverFontColor = Maroon;
    AsUrlLabel3 = newLink("AsUrlLabel3", AsUrlLabel3Rect, AuthorWeb, AuthorWeb);
    AsUrlLabel3->HoverFontColor = Navy;
    AsUrlLabel3->Layout = Qt::AlignTop;
    AsUrlLabel3->HoverLayout = Qt::AlignTop;
    Label4 = newLabel("Label4", Label4Text, Arial(16, true));
    Label4->move(Label4Place);
    Label4->adjustSize();
    Label5 = newLabel("Label5", AuthorName, Arial(21));
    Label5->setGeometry(Label5Rect);
    Label6 = newLabel("Label6", Label6Text, Arial(16, true));
    Label6->setGeometry(Label6Rect);
    // Made after the labels and before the logo, which keeps its place in the stacking.
    createFader();
    Image1 = NewPicture("Image1", Image1Rect, ":/art/apropos-logo.svg", this);
    // The logo is the program's name in lettering; a screen reader reads it as such.
    Image1->setAccessibleName(LogoName);
    // Each link is read with its caption before it.
    Label1->setBuddy(AsUrlLabel2);
    Label4->setBuddy(AsUrlLabel3);
    // The keyboard starts on the upper link, the web address; Tab goes to the other and back.
    AsUrlLabel3->setFocus();
}

// Centres the text across whatever box the caller sets afterwards; until then the label has no
// useful geometry.
QLabel *TProposForm::newLabel(const char *name, const QString &text, const QFont &font)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The caption and font size are the same with and without the pointer over the link, so hovering
// adds an underline without changing the wording. The hover colour is left to the caller, as it
// differs between the two links.
TAsUrlLabel *TProposForm::newLink(
    const char *name, const QRect &box, const QString &address, const QString &url)
{
    auto *link = new TAsUrlLabel(this);
    link->setObjectName(QString::fromLatin1(name));
    link->setGeometry(box);
    link->Caption = address;
    link->HoverCaption = address;
    link->Url = url;
    link->setFont(Arial(16));
    link->HoverFont = Arial(16, false, true);
    return link;
}

void TProposForm::createFader()
{
    TextFader1 = new TTextFader(this);
    TextFader1->setObjectName(QStringLiteral("TextFader1"));
    TextFader1->setGeometry(TextFader1Rect);
    TextFader1->setFont(Arial(13));
    TextFader1->Lines = AuthorLines;
    TextFader1->LineDelay = FaderLineDelay;
    TextFader1->FadeDelay = FaderFadeDelay;
    TextFader1->FadeStep = FaderFadeStep;
    TextFader1->RepeatCount = FaderRepeatCount;
    TextFader1->Alignment = Qt::AlignHCenter;
    TextFader1->WordWrap = true;
}

// The position is worked out at each opening, before the dialog appears, because the main window
// may have moved since the last one. Without a parent the centring is skipped.
void TProposForm::ShowModal()
{
    if (QWidget *mainForm = parentWidget())
        TWindowPlace::CentreOver(this, TWindowPlace::OuterRect(mainForm));
    ExecModal(*this);
}

// Closing hides the dialog without deleting it, as the constructor sets no delete-on-close
// attribute, so it can be shown again.
void TProposForm::PopupMenu1Popup()
{
    close();
}

void TProposForm::contextMenuEvent(QContextMenuEvent *event)
{
    // No menu ever appears: the request closes the dialog, from any element of it.
    event->accept();
    RunHandler([this] { PopupMenu1Popup(); });
}
