/*
 * Builds the nozzle export's CSV text, fits the exported image's axis ranges to an equal scale,
 * and picks the message box that ends an export. CsvWriter collects the whole text in one string
 * stream; nozzleCsv writes the empty line and the name, then the parameter, coordinate and area
 * blocks in that fixed order, each only when its mask bit is set. fitImageRanges and
 * exportEndMessage stand alone, for the export flow to call.
 */
#include "nozzle/nozzle_export.h"

#include <locale>
#include <sstream>

#include "core/message_texts.h"

namespace {

class CsvWriter {
public:
    CsvWriter(char separator, int digits) : sep_(separator)
    {
        // The classic locale keeps "." as the decimal point whatever the user's locale; with the
        // default float format, precision counts significant digits in general notation.
        out_.imbue(std::locale::classic());
        out_.precision(digits);
    }
    void line(const std::string& text) { out_ << text << '\n'; }
    // The separator comes before the text, so every row starts with a separator ahead of its first
    // cell.
    void cell(const std::string& text) { out_ << sep_ << text; }
    void cells(const std::vector<double>& values)
    {
        for (double v : values)
            out_ << sep_ << v;
    }
    void row(const std::string& label, const std::vector<double>& values, bool newline = true)
    {
        cell(label);
        cells(values);
        if (newline)
            out_ << '\n';
    }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
    char sep_;
};

// An index past the end counts as off, so an empty options vector gives the angle headers.
bool option(const std::vector<bool>& options, std::size_t k)
{
    return k < options.size() && options[k];
}

} // namespace

std::string nozzleCsv(const NozzleCsvData& d, uint32_t mask, char separator, int digits)
{
    CsvWriter w(separator, digits);
    w.line("");
    w.line(d.name);
    if (mask & nozzleExport::parameters) {
        // Seven parameters mean conical; any other count gets the ten Bezier headers.
        const bool conical = d.parameters.size() == 7;
        const char* convergent = option(d.options, 0) ? "Convergent length" : "Convergent angle";
        std::vector<const char*> header;
        if (conical) {
            header = {"Entrance diameter",
                      "Throat diameter",
                      "Exit diameter",
                      convergent,
                      option(d.options, 1) ? "Divergent length" : "Divergent angle",
                      "Entrance/exit fillet radius",
                      "Throat fillet radius"};
        } else {
            header = {"Entrance diameter",
                      "Throat diameter",
                      "Exit diameter",
                      convergent,
                      "Divergent length",
                      "Fillet entrance radius",
                      "Fillet convergent throat radius",
                      "Fillet divergent throat radius",
                      "Parabola initial angle",
                      "Parabola final angle"};
        }
        for (const char* h : header)
            w.cell(h);
        w.line("");
        w.cells(d.parameters);
        w.line("");
        w.line("");
    }
    if (mask & nozzleExport::coordinates) {
        w.row("Coordinate x:", d.x);
        w.row("Coordinate R:", d.R);
    }
    if (mask & nozzleExport::areas) {
        // The x row is written once only when both coordinates and areas are chosen.
        if (!(mask & nozzleExport::coordinates))
            w.row("Coordinate x:", d.x);
        w.row("Areas:", d.A, false);
    }
    return w.text();
}

void fitImageRanges(AxisSpan& x, AxisSpan& y, int width, int height, int display, double throatRadius)
{
    const double W = width, H = height;
    // With a 800 x 400 image, an x span of 10 and a y span of 6: 6 * 800 / 400 = 12 > 10, so x
    // widens to 12 about its centre and y stays. With a y span of 4, 8 < 10, so y gets e = 10 *
    // 400 / 800 = 5.
    if (y.size() * W / H > x.size()) {
        const double span = y.size() * W / H;
        const double centre = (x.lower + x.upper) / 2;
        x = {centre - span / 2, centre + span / 2};
        return;
    }
    const double e = x.size() * H / W;
    if (display == 1)
        y = {0.0, e};
    else if (display == 2)
        y = {-e / 2, e / 2};
    else
        y = {throatRadius, throatRadius + e};
}

std::optional<ViewMessage> exportEndMessage(const ExportResult& result)
{
    switch (result.end) {
    case ExportEnd::Finished: return tabViewMessage(Msg::Information, text::exportDone);
    case ExportEnd::Failed: {
        const ExportFailure& f = *result.failure;
        // A CSV failure adds ": reason" only when the writer gave a reason; an image failure shows
        // only the path.
        if (f.csv)
            return tabViewMessage(Msg::Critical, QStringLiteral("Export failed, the CSV file could not be written"),
                                  f.path + (f.reason.isEmpty() ? QString() : ": " + f.reason));
        return tabViewMessage(Msg::Critical, QStringLiteral("Export failed, the image could not be written"), f.path);
    }
    // Any other end closes the export with no box.
    default: return std::nullopt;
    }
}
