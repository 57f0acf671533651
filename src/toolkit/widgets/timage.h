#pragma once

#include <QLabel>

// A picture that answers a left click, drawn over whatever lies beneath it.
class TImage : public QLabel
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    // Loads a picture (an SVG resource) rendered at the widget's size.
    void setPicture(const QString &resource);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
