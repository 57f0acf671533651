#include "tquickreportredure.h"

#include "t_estatusbar.h"
#include "tlistviewmodel.h"
#include "tqrband.h"
#include "tqrlabel.h"
#include "tqrshape.h"

namespace {

using Form = TQuickReportRedure;

// The sheet: A4 portrait with 10 mm margins all round.
const TQRPage SheetLayout
    = {QPageSize::A4, QPageLayout::Portrait, 10_mm, 297_mm, 10_mm, 210_mm, 10_mm, 10_mm};
const TQRPrinterSettings JobSettings = {1, false, QPrinter::Auto};
const QString JobName = QStringLiteral(" Aperçu avant impression");

struct BandLayout
{
    TQRBand *Form::*band;
    const char *name;
    TQRBandType type;
    TQRLength height;
};

const BandLayout Bands[] = {
    {&Form::TitleBand1, "TitleBand1", TQRBandType::rbTitle, 13.49_mm},
    {&Form::QRBand2, "QRBand2", TQRBandType::rbColumnHeader, 8.47_mm},
    {&Form::QRBand1, "QRBand1", TQRBandType::rbDetail, 5.29_mm},
    {&Form::PageFooterBand1, "PageFooterBand1", TQRBandType::rbPageFooter, 14.82_mm},
};

// Left, top, width and height from the band's top-left corner.
struct ShapeLayout
{
    TQRShape *Form::*shape;
    const char *name;
    TQRBand *Form::*band;
    TQRRect bounds;
};

// The two rules are not quite aligned: the lower one starts 0.26 mm further left.
const ShapeLayout Shapes[] = {
    {&Form::QRShape2, "QRShape2", &Form::TitleBand1, {9.26_mm, 1.06_mm, 171.71_mm, 0.53_mm}},
    {&Form::QRShape6, "QRShape6", &Form::TitleBand1, {9.00_mm, 11.64_mm, 171.71_mm, 0.53_mm}},
};

enum class LabelStyle {
    Title, // 18 pt, sized to its text and centred on the band, one line, no background
    ColumnCaption, // 8 pt bold maroon on white, word-wrapped in its box
    RowText, // 8 pt black, no background, word-wrapped in its box
};

struct LabelLayout
{
    TQRLabel *Form::*label;
    const char *name;
    TQRBand *Form::*band;
    TQRRect bounds;
    const char *caption;
    LabelStyle style;
    Qt::Alignment alignment;
};

// The type and date texts stand 0.53 mm higher than the name and size texts, and the date
// texts end 0.53 mm short of their caption's right edge. The title's own caption never
// reaches the paper: the first row request replaces it.
const LabelLayout Labels[] = {
    {&Form::QRLabelTITRE, "QRLabelTITRE", &Form::TitleBand1, {0_mm, 3.18_mm, 0_mm, 7.41_mm}, "",
        LabelStyle::Title, Qt::AlignHCenter},
    {&Form::QRLabel6, "QRLabel6", &Form::QRBand2, {9.53_mm, 2.65_mm, 61.65_mm, 4.76_mm}, "Fichier",
        LabelStyle::ColumnCaption, Qt::AlignLeft},
    {&Form::QRLabel2, "QRLabel2", &Form::QRBand2, {71.97_mm, 2.65_mm, 26.46_mm, 4.76_mm}, "Taille",
        LabelStyle::ColumnCaption, Qt::AlignRight},
    {&Form::QRLabel5, "QRLabel5", &Form::QRBand2, {101.60_mm, 2.65_mm, 45.77_mm, 4.76_mm}, "Type",
        LabelStyle::ColumnCaption, Qt::AlignLeft},
    {&Form::QRLabel7, "QRLabel7", &Form::QRBand2, {148.17_mm, 2.65_mm, 32.01_mm, 4.76_mm},
        "Date de modification", LabelStyle::ColumnCaption, Qt::AlignRight},
    {&Form::QRLabelNOM, "QRLabelNOM", &Form::QRBand1, {9.53_mm, 0.53_mm, 61.65_mm, 4.76_mm}, "",
        LabelStyle::RowText, Qt::AlignLeft},
    {&Form::QRLabelTAILLE, "QRLabelTAILLE", &Form::QRBand1, {71.97_mm, 0.53_mm, 26.46_mm, 4.76_mm},
        "", LabelStyle::RowText, Qt::AlignRight},
    {&Form::QRLabelTYPE, "QRLabelTYPE", &Form::QRBand1, {101.60_mm, 0.00_mm, 45.77_mm, 4.76_mm}, "",
        LabelStyle::RowText, Qt::AlignLeft},
    {&Form::QRLabelDATE, "QRLabelDATE", &Form::QRBand1, {148.17_mm, 0.00_mm, 31.49_mm, 4.76_mm}, "",
        LabelStyle::RowText, Qt::AlignRight},
};

// Set as the original platform printed its reports: no kerning and no ligatures. Qt then
// skips the shaping of Latin text, where a long report spent most of its time; a script that
// needs shaping is still shaped.
QFont ReportFont(int pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Arial"), pointSize, weight);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

const QColor Maroon(0x80, 0x00, 0x00);
const QColor Gray(0x80, 0x80, 0x80);

void ApplyStyle(TQRLabel *label, LabelStyle style)
{
    switch (style) {
    case LabelStyle::Title:
        label->Font = ReportFont(18);
        label->Transparent = true;
        label->AutoSize = true;
        label->AlignToBand = true;
        break;
    case LabelStyle::ColumnCaption:
        label->Font = ReportFont(8, QFont::Bold);
        label->FontColor = Maroon;
        label->Color = Qt::white;
        label->WordWrap = true;
        break;
    case LabelStyle::RowText:
        label->Font = ReportFont(8);
        label->Transparent = true;
        label->WordWrap = true;
        break;
    }
}

} // namespace

TQuickReportRedure::TQuickReportRedure(TListViewModel *list, TEStatusBar *status, QObject *parent)
    : TQuickReportRedure(
        list, [status] { return status->Caption(); }, parent)
{
}

TQuickReportRedure::TQuickReportRedure(
    TListViewModel *list, std::function<QString()> title, QObject *parent)
    : TQuickRep(parent)
    , m_list(list)
    , m_title(std::move(title))
{
    setObjectName(QStringLiteral("QuickReportRedure"));
    Page = SheetLayout;
    PrinterSettings = JobSettings;
    ReportTitle = JobName;
    createBands();
    createShapes();
    createLabels();

    // The report's two events.
    BeforePrint = [this](TQuickRep *sender, bool &printReport) {
        QuickRepBeforePrint(sender, printReport);
    };
    OnNeedData = [this](TQuickRep *sender, bool &moreData) { QuickRepNeedData(sender, moreData); };
    // The pages the progress counts: one row of the list each.
    RecordCount = [this] { return m_list->count(); };
}

void TQuickReportRedure::createBands()
{
    for (const BandLayout &layout : Bands) {
        auto *band = new TQRBand(layout.type, this);
        band->setObjectName(QString::fromLatin1(layout.name));
        band->Height = layout.height;
        this->*layout.band = band;
    }
}

void TQuickReportRedure::createShapes()
{
    for (const ShapeLayout &layout : Shapes) {
        auto *shape = new TQRShape(this->*layout.band);
        shape->setObjectName(QString::fromLatin1(layout.name));
        shape->Bounds = layout.bounds;
        shape->BrushColor = Gray;
        this->*layout.shape = shape;
    }
}

void TQuickReportRedure::createLabels()
{
    for (const LabelLayout &layout : Labels) {
        auto *label = new TQRLabel(this->*layout.band);
        label->setObjectName(QString::fromLatin1(layout.name));
        label->Bounds = layout.bounds;
        label->Caption = QString::fromUtf8(layout.caption);
        label->Alignment = layout.alignment;
        ApplyStyle(label, layout.style);
        this->*layout.label = label;
    }
}

void TQuickReportRedure::QuickRepBeforePrint(TQuickRep *, bool &)
{
    RowIndex = 0;
}

void TQuickReportRedure::QuickRepNeedData(TQuickRep *, bool &MoreData)
{
    // The list is read now, not when the print began: a command run between two rows may
    // have cleared it or a new scan replaced it.
    MoreData = RowIndex < m_list->count();
    if (!MoreData)
        return;
    QRLabelTITRE->Caption = m_title();
    const TListItem row = m_list->item(RowIndex);
    QRLabelNOM->Caption = row.Caption;
    QRLabelTAILLE->Caption = row.SubItems.value(0);
    QRLabelTYPE->Caption = row.SubItems.value(1);
    QRLabelDATE->Caption = row.SubItems.value(2);
    ++RowIndex;
}
