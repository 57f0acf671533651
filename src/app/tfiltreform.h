#pragma once

#include "tlistingchoice.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog "Filtrer la liste" of the tree's "Lister en filtrant…": the names to list, as
// wildcards between ";", and whether the subfolders' files come too. It opens with the last
// choice made by its OK, which it keeps in a settings file of its own, written then only.
class TFiltreForm : public QDialog
{
    Q_OBJECT
    // Its controls are placed by hand: a screen reader reads them as they stand.
    Q_CLASSINFO("AccessibleChildOrder", "reading")
public:
    explicit TFiltreForm(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *EditNOMS;
    QCheckBox *CheckBoxSOUSDOSSIERS;
    QPushButton *ButtonOK;
    QPushButton *ButtonANNULER;

    // Shows the dialog modally, centred on the main window (its parent); answers the choice,
    // its patterns normalised, once OK is pressed, and nothing for Annuler or Escape.
    std::optional<TListingChoice> ShowModal();

    // The settings file that keeps the last choice: filtre.ini in the program's folder of
    // the user's configuration.
    static QString SettingsFile();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void readLastChoice();
    void rememberChoice() const;
};
