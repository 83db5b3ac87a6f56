/*
 * Creates a hidden red text item whose top-left corner sits at 1% of the axis rect's width and
 * height from that rect's top-left corner.
 */
#include "core/ui/plot_note.h"

#include <qcustomplot.h>

QCPItemText* addPlotNote(QCustomPlot* plot)
{
    auto* note = new QCPItemText(plot);
    note->position->setType(QCPItemPosition::ptAxisRectRatio);
    note->position->setCoords(0.01, 0.01);
    note->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setTextAlignment(Qt::AlignLeft);
    note->setColor(QColor(Qt::red));
    note->setVisible(false);
    return note;
}
