#pragma once
// A line of red text in a plot's top-left corner, hidden until a tab has something to say
// about what the plot shows (for instance that its drawing is not what the fields now
// describe).
class QCPItemText;
class QCustomPlot;

// Adds the note to `plot`, which owns it; hidden and empty.
QCPItemText* addPlotNote(QCustomPlot* plot);
