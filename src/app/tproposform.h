#pragma once

#include <QDialog>

class QLabel;
class TAsUrlLabel;
class TImage;
class TTextFader;

// The About dialog, created hidden at start-up and reused for every opening; its fader runs
// from its creation on, shown or not.
class TProposForm : public QDialog
{
    Q_OBJECT
    // Its texts are placed by hand, drawn one over another: a screen reader reads them as they
    // stand, top to bottom.
    Q_CLASSINFO("AccessibleChildOrder", "reading")
public:
    explicit TProposForm(QWidget *parent = nullptr);

    // In drawing order, from the bottom up.
    TImage *Image2;
    QLabel *Label2;
    QLabel *Label1;
    TAsUrlLabel *AsUrlLabel2;
    TAsUrlLabel *AsUrlLabel3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    TTextFader *TextFader1;
    TImage *Image1;

    // Shows the dialog modally, centred on the main window (its parent) where that window
    // stands now, and returns once it is closed.
    void ShowModal();

    // Any request for the dialog's context menu closes the dialog instead.
    void PopupMenu1Popup();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QLabel *newLabel(const char *name, const QString &text, const QFont &font);
    TAsUrlLabel *newLink(
        const char *name, const QRect &box, const QString &address, const QString &url);
    void createFader();
};
