#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TQuickRep;
struct TQRProgress;

// The box a print shows once it has lasted more than a second, over the window that started
// it: "Impression en cours", the page being made out of the pages (or what the print waits
// for), and "Annuler", which stops the print. It follows one print of the report while it
// exists; the window stays usable meanwhile, as it does during any print.
class TPrintProgressBox : public QDialog
{
    Q_OBJECT
public:
    // Milliseconds from any fixed start; the box's pacing reads nothing else.
    using TClock = std::function<qint64()>;

    TPrintProgressBox(TQuickRep &report, QWidget *parent, TClock clock = SteadyClock());
    ~TPrintProgressBox() override;
    Q_DISABLE_COPY(TPrintProgressBox)

    // What the box says the print is at.
    QString text() const;
    QPushButton *cancelButton() const { return m_cancel; }

    static TClock SteadyClock();

    // Escape and the window's close box stop the print, as Annuler does.
    void reject() override;

private:
    void follow(const TQRProgress &where);

    TQuickRep &m_report;
    std::function<void(const TQRProgress &)> m_followed; // whom the report told before
    TClock m_clock;
    qint64 m_start;
    QLabel *m_text;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};
