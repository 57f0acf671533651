#pragma once

#include <QObject>
#include <QString>

// The outputs of the export engine.
enum TmxExportType { xtTXT, xtClipboard };

// The generic export engine: it drives a run and builds the lines, asking its data source
// through overridable operations.
class TmxCustomExport : public QObject
{
    Q_OBJECT
public:
    explicit TmxCustomExport(QObject *parent = nullptr);

    TmxExportType ExportType = xtTXT;
    QString FileName;

    void Execute();
};
