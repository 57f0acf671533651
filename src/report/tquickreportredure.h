#pragma once

#include "tquickrep.h"

#include <QString>

#include <functional>

class TEStatusBar;
class TListViewModel;
class TQRBand;
class TQRLabel;
class TQRShape;

// The printed file list: a title repeating the status text between two grey rules, the
// column captions on every page and one line per row of the file list, each row read from
// the list at the moment the report asks for it. The title is asked for as the rows are: the
// window's status text, or the command line's text of it, which needs no window.
class TQuickReportRedure : public TQuickRep
{
    Q_OBJECT
public:
    // The window's report, titled by its status bar's text.
    TQuickReportRedure(TListViewModel *list, TEStatusBar *status, QObject *parent = nullptr);
    TQuickReportRedure(
        TListViewModel *list, std::function<QString()> title, QObject *parent = nullptr);

    TQRBand *TitleBand1;
    TQRShape *QRShape2;
    TQRLabel *QRLabelTITRE;
    TQRShape *QRShape6;
    TQRBand *QRBand2;
    TQRLabel *QRLabel6;
    TQRLabel *QRLabel2;
    TQRLabel *QRLabel5;
    TQRLabel *QRLabel7;
    TQRBand *QRBand1;
    TQRLabel *QRLabelNOM;
    TQRLabel *QRLabelTAILLE;
    TQRLabel *QRLabelTYPE;
    TQRLabel *QRLabelDATE;
    TQRBand *PageFooterBand1;

    // Starts every print from the list's first row.
    void QuickRepBeforePrint(TQuickRep *sender, bool &PrintReport);
    // Feeds the next row of the list, and the status text as the title, while there is one.
    void QuickRepNeedData(TQuickRep *sender, bool &MoreData);

private:
    void createBands();
    void createShapes();
    void createLabels();

    TListViewModel *m_list;
    std::function<QString()> m_title;
    int RowIndex = 0;
};
