/*
 * Shows how far a print has come and lets the user stop it. While the box exists it takes the
 * place of the report's progress handler, and each report of progress updates the text and the bar
 * and decides whether the box is due on screen. Cancelling disables the button, and that state
 * makes later progress ignored. The destructor puts the earlier handler back, so the report must
 * outlive the box.
 */
#include "tprintprogressbox.h"

#include "tquickrep.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace {

// A print shorter than this shows nothing, as a listing or a save that lasts a second does.
constexpr qint64 ShowAfter = 1000;

const QString Title = QStringLiteral("Impression en cours");
const QString FindingText = QStringLiteral("Recherche de l'imprimante…");
const QString PageText = QStringLiteral("Page %1 sur %2");
const QString FirstPagesText = QStringLiteral("Page %1");
const QString SendingText = QStringLiteral("Envoi à l'imprimante…");
const QString CancellingText = QStringLiteral("Annulation de l'impression…");
const QString CancelCaption = QStringLiteral("Annuler");

// A page total of zero or less counts as unknown: page 3 then reads "Page 3" rather than "Page 3
// sur 12".
QString StageText(const TQRProgress &where)
{
    switch (where.Stage) {
    case TQRPrintStage::FindingPrinter:
        return FindingText;
    case TQRPrintStage::MakingPages:
        return where.Pages > 0 ? PageText.arg(where.Page).arg(where.Pages)
                               : FirstPagesText.arg(where.Page);
    case TQRPrintStage::Sending:
        return SendingText;
    }
    return QString();
}

} // namespace

TPrintProgressBox::TPrintProgressBox(TQuickRep &report, QWidget *parent, TClock clock)
    : QDialog(parent)
    , m_report(report)
    , m_clock(std::move(clock))
    , m_start(m_clock())
    , m_text(new QLabel(FindingText, this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(CancelCaption, this))
{
    setObjectName(QStringLiteral("PrintProgressBox"));
    setWindowTitle(Title);
    // Room for five-digit page numbers, so that the box keeps its width as the count grows.
    m_text->setMinimumWidth(
        m_text->fontMetrics().horizontalAdvance(PageText.arg(99999).arg(99999)));
    m_bar->setTextVisible(false);
    // A range of 0 to 0 would turn the bar into Qt's busy indicator.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    m_cancel->setDefault(true);
    m_text->setBuddy(m_bar);

    // Annuler stops the print; the box goes with it.
    connect(m_cancel, &QPushButton::clicked, this, &TPrintProgressBox::reject);
    // A box made while another print's box follows the report (Imprimer confirmed during a
    // print, which does nothing) hands the report back to it.
    m_followed
        = std::exchange(m_report.OnProgress, [this](const TQRProgress &where) { follow(where); });
}

TPrintProgressBox::~TPrintProgressBox()
{
    // The handler set by the constructor captures this box and must not stay in the report after
    // it.
    m_report.OnProgress = std::move(m_followed);
}

QString TPrintProgressBox::text() const
{
    return m_text->text();
}

TPrintProgressBox::TClock TPrintProgressBox::SteadyClock()
{
    return [] {
        using namespace std::chrono;
        // A steady clock does not jump when the system's time is changed.
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

// QDialog::reject is not called, so the box is not hidden here and can show that the print is
// being cancelled.
void TPrintProgressBox::reject()
{
    m_report.Cancel();
    m_cancel->setEnabled(false);
    m_text->setText(CancellingText);
}

void TPrintProgressBox::follow(const TQRProgress &where)
{
    if (!m_cancel->isEnabled())
        return;
    m_text->setText(StageText(where));
    m_bar->setRange(0, qMax(1, where.Stage == TQRPrintStage::MakingPages ? where.Pages : 1));
    // QProgressBar ignores a value outside its range, hence the qMin. Page 3 of 12 gives 3 in 0 to
    // 12; sending fills the bar.
    m_bar->setValue(where.Stage == TQRPrintStage::Sending ? m_bar->maximum()
                                                          : qMin(where.Page, m_bar->maximum()));
    // Checked only when progress comes, as no timer runs: at 1000 ms the box stays hidden, at 1001
    // it shows.
    if (!isVisible() && m_clock() - m_start > ShowAfter)
        show();
}
