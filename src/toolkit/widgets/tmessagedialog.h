#pragma once

#include <QMessageBox>

// The modal results of a message dialog.
enum TModalResult { mrCancel = 2, mrYes = 6, mrNo = 7 };

// A Confirmation message with "&Oui" (default) and "&Non" (Escape), in that order and centred
// under the text on every desktop, placed centred over its parent when it appears; the text is
// shown as given, trailing blanks included.
class TMessageDialog : public QMessageBox
{
    Q_OBJECT
public:
    explicit TMessageDialog(const QString &text, QWidget *parent = nullptr);

    // Shows the dialog modally: mrYes for Oui, mrNo for Non or Escape, mrCancel when the
    // box itself was closed.
    TModalResult run();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closedByBox = false;
};
