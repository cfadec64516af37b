/*
 * Paints a rate-distortion scene with QPainter: the axes, curves, current run, legend and read-out
 * line, or a progress or failure message while there are no curves. ScenePainter measures the font
 * to get the margins, builds an RdPlotLayout from them, and then takes the place of every mark
 * from that layout. The two public drawing functions each make a ScenePainter for one call, so the
 * same scene, font and size give the same geometry in both.
 */
#include "rd_plot_paint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Told apart in colour and, for a print in grey, by the marker's shape.
const QColor curve_colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};
constexpr int colour_count = int(std::size(curve_colours));
constexpr double marker_radius = 3.5;
constexpr double current_radius = 7.0;

// `curve` must not be negative. Colours repeat after 8 curves and marker shapes after 4, so the
// ninth curve looks like the first.
QColor colour_of(int curve) { return curve_colours[curve % colour_count]; }

// The note's face: the plot's, a little smaller, as the SVG draws it.
QFont note_font(const QFont& font) {
    QFont smaller = font;
    // Qt reports a point size of -1 for a font that was set in pixels, so such a font is scaled by
    // its pixel size: 12 becomes 10. The floor of 1 is there because Qt takes only sizes above 0.
    if (font.pointSizeF() > 0)
        smaller.setPointSizeF(font.pointSizeF() * 0.85);
    else
        smaller.setPixelSize(std::max(1, int(font.pixelSize() * 0.85)));
    return smaller;
}

// Draws with whatever pen and brush the painter holds, so the caller sets both first. Shapes go
// round by curve index: circle, square, triangle, diamond.
void draw_marker(QPainter& painter, QPointF at, int shape, double r) {
    switch (shape % 4) {
        case 0: painter.drawEllipse(at, r, r); break;
        case 1: painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r)); break;
        case 2: painter.drawPolygon(QPolygonF({at + QPointF(0, -r * 1.2), at + QPointF(r * 1.1, r * 0.8),
                                               at + QPointF(-r * 1.1, r * 0.8)})); break;
        default: painter.drawPolygon(QPolygonF({at + QPointF(0, -r * 1.3), at + QPointF(r * 1.3, 0),
                                                at + QPointF(0, r * 1.3), at + QPointF(-r * 1.3, 0)}));
    }
}

// The current run: a ring with a cross, larger than any curve's marker.
void draw_current(QPainter& painter, QPointF at) {
    // The pen and brush stay changed afterwards; both callers wrap the call in save() and
    // restore(). The cross reaches 10 units from the centre, 3 beyond the ring.
    painter.setPen(QPen(Qt::black, 2.0));
    painter.setBrush(QColor(255, 215, 0));
    painter.drawEllipse(at, current_radius, current_radius);
    painter.drawLine(at + QPointF(-current_radius - 3, 0), at + QPointF(current_radius + 3, 0));
    painter.drawLine(at + QPointF(0, -current_radius - 3), at + QPointF(0, current_radius + 3));
}

// The scene's parts under the names the drawing uses.
struct ScenePainter {
    // Holds references and pointers into the scene and the font, so both must outlive this object.
    // Only the current run's point is copied, into `extra`.
    explicit ScenePainter(const RdPlotScene& scene_, const QFont& font_)
        : scene(scene_), font(font_), curves(scene_.curves), current(scene_.current), failure(scene_.failure),
          caption(scene_.caption), readout(scene_.readout), quality(scene_.quality), done_seen(scene_.done),
          total_seen(scene_.total) {
        if (current) extra.push_back(current->point);
    }
    const RdPlotScene& scene;
    const QFont& font;
    // Null until there are curves to show; paint() then draws the progress instead, and `failure`
    // is looked at only in that case.
    const RdCurveSet* curves;
    const RdCurrentRun* current;
    const Failure* failure;
    const std::string& caption;
    const std::string& readout;
    RdQuality quality;
    int done_seen, total_seen;
    std::vector<RdPoint> extra;  // the current run's point, which the axes hold too

    bool has_note() const { return curves && !curves->note.empty(); }
    PlotMargins margins(const QFontMetricsF& metrics) const;
    RdPlotLayout layout_at(QSizeF size) const;
    void paint(QPainter& painter, QSizeF size) const;
    void paint_plot(QPainter& painter, const RdPlotLayout& layout) const;
    void paint_legend(QPainter& painter, const RdPlotLayout& layout) const;
    void paint_progress(QPainter& painter, QSizeF size) const;
};

PlotMargins ScenePainter::margins(const QFontMetricsF& metrics) const {
    const double line = metrics.height();
    // The infinity label is the least width reserved, so it fits beside a lossless row even when
    // the numeric ticks are shorter.
    double widest = metrics.horizontalAdvance(QStringLiteral(u"\u221e dB"));
    if (curves) {
        // Margins need the tick texts, and a layout needs margins. The ticks depend on the data
        // alone, not on size or margins, so a trial layout of an arbitrary size yields the same
        // texts as the final one.
        const RdPlotLayout bare(*curves, extra, 1000, 1000, {}, quality);
        for (double tick : bare.y().ticks)
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(tick_text(bare.y(), tick))));
    }
    const double note = has_note() ? QFontMetricsF(note_font(font)).height() + 2 : 0.0;
    // With a line height of 16 and a widest label of 40 this gives 72 left, 33.6 top, 24 right and
    // 65.2 bottom. The bottom holds the tick texts, the axis label and the read-out line; a note
    // adds its own height and 2 more.
    return {widest + line + 16, line * 1.6 + 8, 24, line * 3.2 + 14 + note};
}

RdPlotLayout ScenePainter::layout_at(QSizeF size) const {
    static const RdCurveSet none;
    const QFontMetricsF metrics(font);
    RdPlotLayout layout(curves ? *curves : none, extra, size.width(), size.height(), margins(metrics), quality);
    if (has_note()) {  // under the rate axis's label (paint_plot), across the area
        const PlotBox& a = layout.area();
        // The axis label ends two line heights and 6 pixels below the area, so the note starts 2
        // pixels under it. The offsets here, in margins() and in paint_plot must change together,
        // or the texts run into one another.
        layout.set_note({curves->note, {a.x, a.bottom() + metrics.height() * 2 + 8, a.width,
                                        QFontMetricsF(note_font(font)).height()}});
    }
    return layout;
}

void ScenePainter::paint(QPainter& painter, QSizeF size) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    // Everything after this line dereferences `curves`, in the legend too, so a scene without them
    // must leave here.
    if (!curves) return paint_progress(painter, size);
    // One layout serves both the plot and the legend, so the legend weighs its corners against the
    // marks exactly where they were drawn.
    const RdPlotLayout layout = layout_at(size);
    paint_plot(painter, layout);
    paint_legend(painter, layout);
    // The bottom line: the figures of the point clicked last.
    const QFontMetricsF metrics(font);
    const QString line = readout.empty() ? QStringLiteral("Point at a mark for its figures; click to keep them here.")
                                         : QString::fromStdString(readout);
    painter.setPen(readout.empty() ? Qt::gray : Qt::black);
    painter.drawText(QRectF(8, size.height() - metrics.height() - 6, size.width() - 16, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(line, Qt::ElideRight, size.width() - 16));
}

void ScenePainter::paint_progress(QPainter& painter, QSizeF size) const {
    const QFontMetricsF metrics(font);
    QString text;
    // A failure wins over the count, and the count appears only once the total is known.
    if (failure) {
        text = QStringLiteral("The curves could not be computed: ") + QString::fromStdString(failure->text());
    } else if (total_seen > 0) {
        text = QStringLiteral("Computing the curves: %1 of %2 points").arg(done_seen).arg(total_seen);
    } else {
        text = QStringLiteral("Computing the curves...");
    }
    // The text's box ends at mid-height and the bar starts 4 pixels below it, so a message of two
    // lines does not touch the bar.
    const QRectF text_box(16, size.height() / 2 - metrics.height() * 2, size.width() - 32, metrics.height() * 2);
    painter.setPen(Qt::black);
    painter.drawText(text_box, Qt::AlignCenter | Qt::TextWordWrap, text);
    // Also keeps a total of 0 out of the division below.
    if (failure || total_seen <= 0) return;
    const QRectF bar(size.width() * 0.2, size.height() / 2 + 4, size.width() * 0.6, metrics.height());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
    // 3 of 12 points fill a quarter of the bar; a count above the total is held at the full width.
    // The cast keeps the division from dropping to whole numbers.
    painter.fillRect(QRectF(bar.x(), bar.y(), bar.width() * std::min(1.0, double(done_seen) / total_seen), bar.height()),
                     curve_colours[0]);
}

void ScenePainter::paint_plot(QPainter& painter, const RdPlotLayout& layout) const {
    const QFontMetricsF metrics(font);
    const PlotBox& a = layout.area();
    const QRectF area(a.x, a.y, a.width, a.height);
    const double line = metrics.height();

    // Grid and ticks.
    painter.setPen(QPen(QColor(225, 225, 225), 1));
    // The grid comes first, so that the black frame and the curves are painted over it.
    for (double tick : layout.x().ticks) painter.drawLine(QPointF(layout.x_of(tick), a.y), QPointF(layout.x_of(tick), a.bottom()));
    for (double tick : layout.y().ticks) painter.drawLine(QPointF(a.x, layout.y_of(tick)), QPointF(a.right(), layout.y_of(tick)));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    for (double tick : layout.x().ticks) {
        const double x = layout.x_of(tick);
        painter.drawLine(QPointF(x, a.bottom()), QPointF(x, a.bottom() + 4));
        // The box reaches 40 pixels to either side of the tick, which centres the text under it.
        // It starts 1 pixel below the tick's end.
        painter.drawText(QRectF(x - 40, a.bottom() + 5, 80, line), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(tick_text(layout.x(), tick)));
    }
    for (double tick : layout.y().ticks) {
        const double y = layout.y_of(tick);
        painter.drawLine(QPointF(a.x - 4, y), QPointF(a.x, y));
        // The text ends 7 pixels left of the area: 4 for the tick mark and 3 of space. The box
        // begins at the window's edge, so the left margin is what gives long numbers their room.
        painter.drawText(QRectF(0, y - line / 2, a.x - 7, line), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(tick_text(layout.y(), tick)));
    }
    if (layout.has_lossless_row()) {
        // The row has no tick in the quality range, so its label and line are drawn by hand. The
        // line lies along the top edge of the frame, above the highest tick.
        const double y = layout.lossless_y();
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        painter.drawLine(QPointF(a.x, y + 0.5), QPointF(a.right(), y + 0.5));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - line / 2, a.x - 7, line), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral(u"\u221e dB"));
        painter.setPen(Qt::darkGray);
        painter.drawText(QRectF(a.x + 6, y + 2, 120, line), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("lossless"));
    }

    // Titles.
    painter.setPen(Qt::black);
    // The curves' own title goes before the scene's caption.
    const std::string& title = curves->title.empty() ? caption : curves->title;
    painter.drawText(QRectF(a.x, 4, a.width, line * 1.4), Qt::AlignCenter,
                     metrics.elidedText(QString::fromStdString(title), Qt::ElideRight, a.width));
    // The curves' own label may say its scale already, as tovtool's plots do.
    const std::string label = curves->x_label.empty() ? "bits per pixel" : curves->x_label;
    // A label such as "bits per pixel (log2 scale)" is left alone; otherwise the suffix is added,
    // and only when the axis really is logarithmic.
    const bool says_scale = label.find("log2 scale") != std::string::npos;
    const QString x_label = QString::fromStdString(label) +
                            (layout.x().log2 && !says_scale ? QStringLiteral(u"  (log\u2082 scale)") : QString());
    painter.drawText(QRectF(a.x, a.bottom() + line + 6, a.width, line), Qt::AlignCenter, x_label);
    if (const auto& note = layout.note()) {
        // The text is shortened by the metrics of the smaller font it is drawn in; the plot's
        // metrics would cut it too early. The restore brings back the plot's font and the black
        // pen for the quality title.
        const QFont smaller = note_font(font);
        painter.save();
        painter.setFont(smaller);
        painter.setPen(QColor(0x44, 0x44, 0x44));
        painter.drawText(QRectF(note->box.x, note->box.y, note->box.width, note->box.height), Qt::AlignCenter,
                         QFontMetricsF(smaller).elidedText(QString::fromStdString(note->text), Qt::ElideRight,
                                                           note->box.width));
        painter.restore();
    }
    painter.save();
    // After the turn the painter's x axis runs up the window, so the text's box is as wide as the
    // area is high and centred on the origin. Without the restore the curves would be drawn turned
    // as well.
    painter.translate(line * 0.6, a.y + a.height / 2);
    painter.rotate(-90);
    painter.drawText(QRectF(-a.height / 2, -line / 2, a.height, line), Qt::AlignCenter,
                     quality == RdQuality::ssim ? QStringLiteral("SSIM") : QStringLiteral("PSNR (dB)"));
    painter.restore();

    // The curves, clipped to the axes' rectangle.
    painter.save();
    // The clip is 11 pixels larger than the area on each side, since marks may sit right on an
    // edge, as lossless ones do on the top one. The current run's cross needs just that: 10 pixels
    // of arm and half of its 2-pixel pen.
    painter.setClipRect(area.adjusted(-current_radius - 4, -current_radius - 4, current_radius + 4, current_radius + 4));
    for (int c = 0; c < int(curves->curves.size()); ++c) {
        const RdCurve& curve = curves->curves[std::size_t(c)];
        QPolygonF polyline;
        std::vector<QPointF> marks;
        for (const RdPoint& point : curve.points)
            if (const auto place = layout.place(point)) {
                polyline << QPointF(place->first, place->second);
                marks.emplace_back(place->first, place->second);
            }
        // The line is drawn before its marks so that they cover it. The brush is empty here and
        // filled for the marks; the darker pen gives each mark an outline.
        painter.setPen(QPen(colour_of(c), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polyline);
        painter.setBrush(colour_of(c));
        painter.setPen(QPen(colour_of(c).darker(130), 1));
        for (QPointF at : marks) draw_marker(painter, at, c, marker_radius);
    }
    // Drawn after the curves, so no mark hides it. A run without a figure of the shown quality has
    // no place and is left out here, though the legend still lists it.
    if (current)
        if (const auto place = layout.place(current->point)) {
            const QPointF at(place->first, place->second);
            draw_current(painter, at);
        }
    painter.restore();
}

void ScenePainter::paint_legend(QPainter& painter, const RdPlotLayout& layout) const {
    const QFontMetricsF metrics(font);
    const double line = metrics.height() + 2;
    // The order matters: the curves come first, in their own order, so that row i can take the
    // colour and shape of curve i.
    const std::vector<std::string> entries = rd_plot_legend(scene);
    if (entries.empty()) return;
    double widest = 0;
    for (const std::string& entry : entries) widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(entry)));
    const double sample = 28;
    const PlotBox& a = layout.area();
    // A widest text of 100 gives a box of 146, of which 104 are left for text, so nothing is
    // shortened unless the area is too narrow. The cap leaves 6 pixels free on either side.
    const double width = std::min(widest + sample + 18, a.width - 12);
    const double height = line * double(entries.size()) + 4;
    // The corner whose box covers the fewest marks: curves of rate against
    // PSNR climb to the upper right, so the lower right is often free and the
    // upper left more often still; the first corner wins a tie.
    const QRectF corners[] = {
        {a.right() - width - 6, a.bottom() - height - 6, width, height},
        {a.x + 6, a.y + 6, width, height},
        {a.right() - width - 6, a.y + 6, width, height},
        {a.x + 6, a.bottom() - height - 6, width, height},
    };
    QRectF box = corners[0];
    // Negative means that no corner has been judged yet, so the first one is taken whatever it
    // covers.
    int fewest = -1;
    for (const QRectF& corner : corners) {
        // Each corner's box is grown by a marker's radius, so a mark that is only partly under it
        // counts too. Only the curves' points are counted, not the current run's.
        int covered = 0;
        for (const RdCurve& curve : curves->curves)
            for (const RdPoint& point : curve.points)
                if (const auto place = layout.place(point))
                    covered += corner.adjusted(-marker_radius, -marker_radius, marker_radius, marker_radius)
                                   .contains(QPointF(place->first, place->second));
        if (fewest < 0 || covered < fewest) box = corner, fewest = covered;
    }
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    // Not quite opaque: marks under the box still show through faintly.
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    for (int i = 0; i < int(entries.size()); ++i) {
        const double y = box.y() + 2 + line * i + line / 2;
        const QPointF middle(box.x() + 6 + sample / 2, y);
        // Rows past the last curve belong to the current run, which has no entry in `curves` to
        // take a colour from.
        if (i < int(curves->curves.size())) {
            painter.setPen(QPen(colour_of(i), 1.6));
            painter.drawLine(QPointF(box.x() + 6, y), QPointF(box.x() + 6 + sample, y));
            painter.setBrush(colour_of(i));
            painter.setPen(QPen(colour_of(i).darker(130), 1));
            draw_marker(painter, middle, i, marker_radius);
        } else {
            painter.save();
            // Moving before scaling keeps the mark centred on the row's sample: the ring's radius
            // shrinks from 7 to 4.9 and the cross's arms from 10 to 7. The restore also undoes the
            // pen and brush that draw_current sets.
            painter.translate(middle);
            painter.scale(0.7, 0.7);
            draw_current(painter, QPointF(0, 0));
            painter.restore();
        }
        painter.setPen(Qt::black);
        // The text starts 6 pixels after the sample and ends 2 before the box's right edge.
        painter.drawText(QRectF(box.x() + sample + 12, y - line / 2, width - sample - 14, line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(QString::fromStdString(entries[std::size_t(i)]), Qt::ElideRight, width - sample - 14));
    }
}

}  // namespace

// Places taken from this layout match the painted marks only if the scene, font and size are those
// given to paint_rd_plot. It works without curves too, on an empty set.
RdPlotLayout rd_plot_layout(const RdPlotScene& scene, const QFont& font, double width, double height) {
    return ScenePainter(scene, font).layout_at(QSizeF(width, height));
}

void paint_rd_plot(QPainter& painter, const QFont& font, double width, double height, const RdPlotScene& scene) {
    ScenePainter(scene, font).paint(painter, QSizeF(width, height));
}

// Gives the curves' labels and then the current run's; paint_legend tells the two apart by
// position alone. The list is empty when the scene has neither, and then no legend box is drawn.
std::vector<std::string> rd_plot_legend(const RdPlotScene& scene) {
    std::vector<std::string> entries;
    if (scene.curves)
        for (const RdCurve& curve : scene.curves->curves) entries.push_back(rd_legend_label(*scene.curves, curve));
    if (scene.current) entries.push_back("current: " + scene.current->label);
    return entries;
}
